#pragma once

#include <QString>
#include <cstdint>

struct TVersionInfo {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
    QString StringTableKey;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
};

// "Kegloria": the title of every window and message box.
QString ProgramTitle();

// The program's version, from the build's project version.
const TVersionInfo& VersionInfo();

// "Version: 1.0.0.1"
QString VersionCaptionText(const TVersionInfo& info = VersionInfo());
