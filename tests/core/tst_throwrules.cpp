/*
 * Table-driven checks of the throw rules: which mark a typed key becomes, what an edited field
 * stands for, how many pins a mark is worth and which throw comes next. Qt Test calls each slot
 * named with _data first, then runs the slot of the same name once per row, so a failure names its
 * row. Columns are matched by name and type, hence a new column needs an entry in the _data slot,
 * in every row and in the test body. The rows share no state and can be reordered freely.
 */
#include "ThrowRules.h"

#include <QTest>

class TestThrowRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedKeys_data();
    void typedKeys();
    void leftFields_data();
    void leftFields();
    void pinValuesOfMarks_data();
    void pinValuesOfMarks();
    void stepAfterAThrow_data();
    void stepAfterAThrow();
    void throwMarks();
};

void TestThrowRules::typedKeys_data()
{
    // A single blank in the mark column means the key is refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("throwNo");
    QTest::addColumn<int>("firstThrowPins");
    QTest::addColumn<QString>("mark");

    QTest::newRow("0 shows as -") << "0" << 1 << 1 << 0 << "-";
    QTest::newRow("0 on frame 10's third throw") << "0" << 10 << 3 << 10 << "-";
    QTest::newRow("- stays") << "-" << 5 << 2 << 3 << "-";
    QTest::newRow("F stays") << "F" << 2 << 2 << 9 << "F";
    QTest::newRow("f as F") << "f" << 1 << 1 << 0 << "F";
    QTest::newRow("digit on a first throw") << "7" << 1 << 1 << 0 << "7";
    // The first throw's pins and the digit are added: 3 + 7 = 10 becomes a spare, while 6 + 5 = 11
    // in the next row exceeds the ten pins and is refused.
    QTest::newRow("rule A: completes the frame") << "7" << 2 << 2 << 3 << "/";
    QTest::newRow("rule A: more than the pins left") << "5" << 2 << 2 << 6 << " ";
    QTest::newRow("rule A: fits") << "2" << 2 << 2 << 7 << "2";
    QTest::newRow("rule B: completes the frame") << "6" << 10 << 2 << 4 << "/";
    QTest::newRow("rule B: more than the pins left") << "6" << 10 << 2 << 5 << " ";
    // After a strike in frame 10 the pins stand anew, so 7 is kept although 10 + 7 exceeds ten.
    QTest::newRow("rule B: after a strike a full set") << "7" << 10 << 2 << 10 << "7";
    QTest::newRow("third throw: no pin check") << "9" << 10 << 3 << 5 << "9";
    QTest::newRow("/ on a first throw") << "/" << 3 << 1 << 0 << " ";
    QTest::newRow("/ on a second throw") << "/" << 3 << 2 << 4 << "/";
    QTest::newRow("/ on frame 10's second throw") << "/" << 10 << 2 << 4 << "/";
    QTest::newRow("/ on frame 10's third throw") << "/" << 10 << 3 << 10 << " ";
    QTest::newRow("X on a first throw") << "X" << 4 << 1 << 0 << "X";
    QTest::newRow("x as X") << "x" << 4 << 1 << 0 << "X";
    QTest::newRow("X on a second throw of frames 1 to 9") << "X" << 4 << 2 << 3 << " ";
    QTest::newRow("X on frame 10's second throw after a strike") << "X" << 10 << 2 << 10 << "X";
    QTest::newRow("X on frame 10's second throw otherwise") << "X" << 10 << 2 << 5 << " ";
    QTest::newRow("X on frame 10's third throw") << "X" << 10 << 3 << 3 << "X";
    QTest::newRow("* is no strike") << "*" << 1 << 1 << 0 << " ";
    QTest::newRow("a letter") << "a" << 1 << 1 << 0 << " ";
}

void TestThrowRules::typedKeys()
{
    QFETCH(QString, typed);
    QFETCH(int, frame);
    QFETCH(int, throwNo);
    QFETCH(int, firstThrowPins);
    QFETCH(QString, mark);
    // The result is wrapped in a QString to match the column's type. Each typed text must hold at
    // least one character, since at(0) is read unchecked.
    QCOMPARE(QString(AllowedMark(typed.at(0), frame, throwNo, firstThrowPins)), mark);
}

void TestThrowRules::leftFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("mark");
    // Empty, blank and unknown texts all give '0', which stays distinct from the '-' of a miss
    // although both are worth no pins.
    QTest::newRow("nothing typed") << "" << '0';
    QTest::newRow("a blank") << " " << '0';
    QTest::newRow("a digit") << "7" << '7';
    QTest::newRow("a miss") << "-" << '-';
    QTest::newRow("a spare") << "/" << '/';
    QTest::newRow("a strike") << "X" << 'X';
    QTest::newRow("a foul") << "F" << 'F';
    QTest::newRow("no mark") << "?" << '0';
}

void TestThrowRules::leftFields()
{
    QFETCH(QString, text);
    QFETCH(char, mark);
    QCOMPARE(MarkOfLeftField(text), mark);
}

void TestThrowRules::pinValuesOfMarks_data()
{
    QTest::addColumn<char>("mark");
    QTest::addColumn<int>("throwNo");
    QTest::addColumn<int>("previousThrowPins");
    QTest::addColumn<int>("pins");
    // A strike or spare counts what the previous throw left standing: 10 - 4 = 6 for the strike on
    // the third throw, 10 - 3 = 7 for the spare.
    QTest::newRow("strike on a first throw") << 'X' << 1 << 0 << 10;
    QTest::newRow("strike after a strike in frame 10") << 'X' << 2 << 10 << 0;
    QTest::newRow("strike on frame 10's third throw after 4") << 'X' << 3 << 4 << 6;
    QTest::newRow("spare after 3") << '/' << 2 << 3 << 7;
    QTest::newRow("spare never on a first throw") << '/' << 1 << 0 << 0;
    QTest::newRow("digit") << '7' << 2 << 2 << 7;
    QTest::newRow("field left empty") << '0' << 1 << 0 << 0;
    QTest::newRow("miss") << '-' << 1 << 0 << 0;
    QTest::newRow("foul") << 'F' << 2 << 5 << 0;
    // The cast makes the value a char, because a row's value must have exactly its column's type.
    QTest::newRow("fill byte") << char(ThrowFillByte) << 2 << 5 << 0;
}

void TestThrowRules::pinValuesOfMarks()
{
    QFETCH(char, mark);
    QFETCH(int, throwNo);
    QFETCH(int, previousThrowPins);
    QFETCH(int, pins);
    QCOMPARE(PinValueOfMark(mark, throwNo, previousThrowPins), pins);
}

void TestThrowRules::stepAfterAThrow_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("throwNo");
    QTest::addColumn<char>("mark");
    // Only the frame 10 rows fill this in; earlier frames pass a zero byte.
    QTest::addColumn<char>("frame10First");
    // "frame,throw" of the throw due next, or "complete"; then what closes.
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("closesFrame");
    QTest::addColumn<bool>("closesThirdThrow");

    QTest::newRow("strike closes frame 4") << 4 << 1 << 'X' << '\0' << "5,1" << true << false;
    QTest::newRow("first throw of frame 4") << 4 << 1 << '7' << '\0' << "4,2" << false << false;
    // The next throw lies in a new frame, yet closesFrame is expected false; only the strike that
    // skips a second throw sets it.
    QTest::newRow("second throw of frame 9") << 9 << 2 << '/' << '\0' << "10,1" << false << false;
    QTest::newRow("strike in frame 10") << 10 << 1 << 'X' << 'X' << "10,2" << false << false;
    QTest::newRow("10: X then X") << 10 << 2 << 'X' << 'X' << "10,3" << false << false;
    QTest::newRow("10: X then 7") << 10 << 2 << '7' << 'X' << "10,3" << false << false;
    QTest::newRow("10: 4 then spare") << 10 << 2 << '/' << '4' << "10,3" << false << false;
    // 4 + 5 = 9 leaves a pin standing, so no third throw is due and the game ends here. The row
    // below also ends the game, but by using the third throw, so nothing is left to close.
    QTest::newRow("10: 4 then 5") << 10 << 2 << '5' << '4' << "complete" << false << true;
    QTest::newRow("10: third throw") << 10 << 3 << '5' << 'X' << "complete" << false << false;
}

void TestThrowRules::stepAfterAThrow()
{
    QFETCH(int, frame);
    QFETCH(int, throwNo);
    QFETCH(char, mark);
    QFETCH(char, frame10First);
    const ThrowStep step = StepAfterThrow(frame, throwNo, mark, frame10First);
    // One text covers both outcomes; for a complete game, Frame and Throw are not compared.
    const QString next = step.gameComplete() ? QStringLiteral("complete")
                                             : QStringLiteral("%1,%2").arg(step.Frame).arg(step.Throw);
    QTEST(next, "next");
    QTEST(step.ClosesFrame, "closesFrame");
    QTEST(step.ClosesThirdThrow, "closesThirdThrow");
}

void TestThrowRules::throwMarks()
{
    // This is the byte value zero, not the character '0', which the loop below expects to be a
    // mark.
    QVERIFY(!IsThrowMark(0));
    QVERIFY(!IsThrowMark(ThrowFillByte));
    for (const char mark : {'X', '/', '-', 'F', '0', '9'})
        QVERIFY(IsThrowMark(std::uint8_t(mark)));
}

QTEST_GUILESS_MAIN(TestThrowRules)
#include "tst_throwrules.moc"
