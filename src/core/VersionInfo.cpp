/*
 * Fills the program's version record from the build's macros and hands the same object to every
 * caller; the caption joins its four numbers with dots.
 */
#include "VersionInfo.h"

#include "VersionConfig.h"

namespace
{

TVersionInfo makeVersionInfo()
{
    // The fields not set below, such as LegalCopyright and Comments, stay empty.
    TVersionInfo v;
    v.Major = KEGLORIA_VERSION_MAJOR;
    v.Minor = KEGLORIA_VERSION_MINOR;
    v.Release = KEGLORIA_VERSION_RELEASE;
    v.Build = KEGLORIA_VERSION_BUILD;
    v.StringTableKey = QStringLiteral("040704E4"); // German, Windows-1252
    v.CompanyName = QStringLiteral("Kegloria");
    v.FileDescription = QStringLiteral("Kassenbuch für den Bowling-Spieltag");
    v.FileVersion = QStringLiteral(KEGLORIA_FILE_VERSION);
    v.InternalName = QStringLiteral("kegloria");
    v.OriginalFilename = QStringLiteral("kegloria");
    v.ProductName = QStringLiteral("Kegloria");
    v.ProductVersion = QStringLiteral(KEGLORIA_FILE_VERSION);
    return v;
}

} // namespace

const TVersionInfo& VersionInfo()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // meanwhile.
    static const TVersionInfo info = makeVersionInfo();
    return info;
}

QString VersionCaptionText(const TVersionInfo& info)
{
    return QStringLiteral("Version: %1.%2.%3.%4")
        .arg(info.Major)
        .arg(info.Minor)
        .arg(info.Release)
        .arg(info.Build);
}

QString ProgramTitle()
{
    return QStringLiteral("Kegloria");
}
