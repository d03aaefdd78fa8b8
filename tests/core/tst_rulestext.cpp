/*
 * Compares the generated German rules text with a handwritten copy, once for each of the two rule
 * variants, and checks the two amount formats the text is built with. The variants differ only in
 * rule 1; rules 2 to 7 come from one shared list appended to both expectations. Amounts take their
 * decimal separator from the default locale, so init() sets German before a test and cleanup()
 * puts the C locale back. The last test switches to US English to show that the separator follows.
 */
#include "RulesText.h"

#include <QLocale>
#include <QTest>

namespace
{

// Written out by hand, so that a slip in the generator shows up line by line.
QStringList commonRules()
{
    // Trailing blanks and double blanks belong to the expected text. "von  0,05  EUR . " is "von
    // ", the short amount form " 0,05  EUR " and ". " put together. The list has 24 entries, which
    // the line counts further down rely on.
    return {
        "2. Jeder Spieler darf maximal 2 Spieltage pro Spieljahr entschuldigt fehlen. Diese ",
        "    beiden Spieltage werden nicht berechnet. Ab der 3. Nichtteilnahme eines Spielers ",
        "    pro Spieljahr erfolgt für den betreffenden Spieler eine Berechnung auf Basis der ",
        "    Durchschnittswerte des jeweiligen Spieltages. ",
        " ",
        "3. Erzielt ein Spieler einen Strike, bezahlen alle anderen Mitspieler einen festen Betrag ",
        "    von  0,05  EUR . Der Spieler, der den Strike erzielt hat, bezahlt nichts. Nicht ",
        "    anwesende Spieler werden nach Punkt 2 berechnet. ",
        " ",
        "4. Erzielt ein Spieler ein Foul bzw. einen Gutter, bezahlt dieser Spieler einen festen ",
        "    Betrag von  0,10  EUR . Alle anderen Mitspieler werden nicht berechnet. Nicht ",
        "    anwesende Spieler werden nach Punkt 2 berechnet. ",
        " ",
        "5. Spieler, die einen Regelverstoß begehen, werden mit einem festen Betrag ",
        "    von  0,10  EUR  zur Kasse gebeten. ",
        " ",
        "6. Spieler ohne eigenes Einkommen bezahlen nur die Hälfte des errechneten ",
        "    Betrages eines Spieltages. ",
        " ",
        "7. Gewertet werden die Ergebnisse von 1 kompletten Spielrunde. Strikes und ",
        "    Fouls aus anderen Bowling-Spielen werden nicht berechnet. ",
        " ",
        "    E N D E ",
        " ",
    };
}

} // namespace

class TestRulesText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row and cleanup() after it, even when the row failed, so
    // a changed default locale doesn't leak into the next one.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void rulesLineByLine_data();
    void rulesLineByLine();
    void amountForms_data();
    void amountForms();
    void decimalSeparatorFollowsLocale();
};

void TestRulesText::rulesLineByLine_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("expected");

    QStringList pinDifference{
        "1. In jeder Spielrunde sind maximal 300 Pins erreichbar. Nach jeder Spielrunde ",
        "    bezahlt jeder anwesende Spieler für jeden Pin Differenz zum Maximalwert (300 Pins) ",
        "     0,02  EUR.",
        " ",
    };
    pinDifference << commonRules();
    QTest::newRow("variant 1, pin difference") << 1 << pinDifference;

    QStringList placement{
        "1. Jeder anwesende Spieler bezahlt das 2-fache (EUR) des Ergebnisses in ",
        "    umgekehrter Reihenfolge der Platzierung. Das heißt, der Erste zahlt das 2-fache ",
        "    des Ergebnisses des Letzten, der Zweite zahlt das 2-fache des Ergebnisses ",
        "    des Vorletzten usw..  Der Letzte zahlt das 2-fache des Ergebnisses des Ersten. ",
        " ",
    };
    placement << commonRules();
    QTest::newRow("variant 2, placement") << 2 << placement;
}

void TestRulesText::rulesLineByLine()
{
    QFETCH(int, variant);
    QFETCH(QStringList, expected);

    // The loop stops at the shorter list, so a missing line can't cause an access past the end,
    // and the first differing line is named with both texts. The size check after it finds missing
    // or surplus lines.
    const QStringList lines = RulesLines(RuleVariant(variant));
    for (int i = 0; i < qMin(lines.size(), expected.size()); ++i)
        QVERIFY2(
            lines.at(i) == expected.at(i),
            qPrintable(QStringLiteral("line %1: '%2' != '%3'").arg(i + 1).arg(lines.at(i), expected.at(i))));
    // Rule 1 takes 4 entries in variant 1 and 5 in variant 2, its blank line included; with the 24
    // shared ones that makes 28 and 29.
    QCOMPARE(lines.size(), variant == 1 ? 28 : 29);
    QCOMPARE(lines, expected);
}

void TestRulesText::amountForms_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("longForm");
    QTest::addColumn<QString>("shortForm");

    // The number is right-aligned in five characters: 2 cents give " 0,02" and 1234 give "12,34".
    // The long form puts four blanks in front and "  EUR." behind. The qint64 casts are needed
    // because a value's type must match its column exactly.
    QTest::newRow("two cents") << qint64(2) << "     0,02  EUR."
                               << " 0,02  EUR ";
    QTest::newRow("zero") << qint64(0) << "     0,00  EUR."
                          << " 0,00  EUR ";
    QTest::newRow("fills the field") << qint64(1234) << "    12,34  EUR."
                                     << "12,34  EUR ";
    // Wider than the field: nothing is cut off.
    QTest::newRow("wider than the field") << qint64(123456) << "    1234,56  EUR."
                                          << "1234,56  EUR ";
}

void TestRulesText::amountForms()
{
    QFETCH(qint64, cents);
    QFETCH(QString, longForm);
    QFETCH(QString, shortForm);
    QCOMPARE(RuleAmountLong(cents), longForm);
    QCOMPARE(RuleAmountShort(cents), shortForm);
}

void TestRulesText::decimalSeparatorFollowsLocale()
{
    // Overrides the German locale that init() has just set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList lines = RulesLines(RuleVariant::PinDifference);
    // Positions count from 0. Rule 1 fills 0 to 3 in this variant, so the shared entries 6 and 14
    // stand at 10 and 18.
    QCOMPARE(lines.at(2), QStringLiteral("     0.02  EUR."));
    QCOMPARE(lines.at(10), QStringLiteral("    von  0.05  EUR . Der Spieler, der den Strike erzielt hat, "
                                          "bezahlt nichts. Nicht "));
    QCOMPARE(lines.at(18), QStringLiteral("    von  0.10  EUR  zur Kasse gebeten. "));
}

QTEST_GUILESS_MAIN(TestRulesText)
#include "tst_rulestext.moc"
