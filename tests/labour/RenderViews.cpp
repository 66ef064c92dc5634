// Books a morning's work for two employees on the sample shop with keys
// only, then shows the lines in the labour-line editor, rendering each step
// to PNG files: labour_render <folder> [dos]. With "dos" the run is in
// compatible mode and the DOS files land in <folder>/dos.
#include "RenderShop.h"
#include "labour/JobLinesView.h"
#include "labour/TimeCardView.h"

#include "database/ProgramState.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace dk;

namespace {

void keys(QWidget *view, const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : view, text);
    QTest::qWait(10);
}

void press(QWidget *view, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, k, mods);
    QTest::qWait(10);
}

// F3, employee, Tab past the date as it is, job and Enter; then F4 with
// each operation and its times (Enter after each: the end time's Enter saves).
void bookMorning(QWidget *v, const QString &empl, const QString &job, const QStringList &entries)
{
    press(v, Qt::Key_F3);
    keys(v, empl);
    press(v, Qt::Key_Tab);
    press(v, Qt::Key_Tab);
    keys(v, job);
    press(v, Qt::Key_Return);
    for (const QString &e : entries) {
        const QStringList p = e.split(' ');
        press(v, Qt::Key_F4);
        keys(v, p[0]);
        press(v, Qt::Key_Return);
        keys(v, p[1]);
        press(v, Qt::Key_Return);
        keys(v, p[2]);
        press(v, Qt::Key_Return);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::RenderShop shop(argc, argv, QStringLiteral(DK_APP_DIR));
    const QString out = shop.out(QString()).chopped(1);
    const bool dos = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("dos");
    test::ScriptedPrompter &prompter = shop.prompter();
    state().dosDir = out + QStringLiteral("/dos/");
    QDir(state().dosDir).removeRecursively();
    QDir().mkpath(state().dosDir);
    state().mode = dos ? 1 : 0;

    const QSize small(470, 360); // about the view panel of a 626x480 main window
    const QSize large(1400, 900);
    auto *card = new labour::TimeCardView;
    test::shoot(card, out + "/timecard-start.png", small);
    card->activateWindow();
    QTest::qWait(50);
    bookMorning(card, QStringLiteral("02"), QStringLiteral("1003"),
                {QStringLiteral("2001 0700 0815"), QStringLiteral("2002 0815 1130")});
    // Employee 04 also takes paper from stock for the job.
    bookMorning(card, QStringLiteral("04"), QStringLiteral("1007"), {QStringLiteral("3001 0730 0945")});
    press(card, Qt::Key_F4);
    keys(card, QStringLiteral("3002"));
    press(card, Qt::Key_Return);
    keys(card, QStringLiteral("0945"));
    press(card, Qt::Key_Return);
    keys(card, QStringLiteral("1200"));
    test::shoot(card, out + "/timecard-typing.png", small);
    test::shoot(card, out + "/timecard-typing-large.png", large);
    press(card, Qt::Key_Return);
    // Times that are no times of day say what is wrong with them.
    press(card, Qt::Key_F4);
    keys(card, QStringLiteral("3002"));
    press(card, Qt::Key_Return);
    keys(card, QStringLiteral("2599"));
    press(card, Qt::Key_Tab);
    keys(card, QStringLiteral("1260"));
    test::shoot(card, out + "/timecard-bad-time.png", small);
    press(card, Qt::Key_F4);
    press(card, Qt::Key_F5);
    keys(card, QStringLiteral("101"));
    press(card, Qt::Key_Return);
    keys(card, QStringLiteral("2500"));
    test::shoot(card, out + "/timecard-material.png", small);
    test::shoot(card, out + "/timecard-material-large.png", large);
    press(card, Qt::Key_Return);
    test::shoot(card, out + "/timecard-large.png", large);
    press(card, Qt::Key_F3);
    keys(card, QStringLiteral("04"));
    press(card, Qt::Key_Tab);
    press(card, Qt::Key_Tab);
    keys(card, QStringLiteral("4242"));
    press(card, Qt::Key_Return);
    test::shoot(card, out + "/timecard-unknown-job.png", small);
    card->hide();

    auto *lines = new labour::JobLinesView;
    test::shoot(lines, out + "/joblines-start.png", small);
    lines->activateWindow();
    QTest::qWait(50);
    lines->jobPicker()->setFocus();
    lines->jobPicker()->lineEdit()->selectAll();
    keys(lines, QStringLiteral("1003"));
    press(lines, Qt::Key_Return);
    press(lines, Qt::Key_End);
    press(lines, Qt::Key_PageUp);
    press(lines, Qt::Key_PageUp);
    test::shoot(lines, out + "/joblines-browse.png", small);
    press(lines, Qt::Key_F2);
    test::shoot(lines, out + "/joblines-edit.png", small);
    test::shoot(lines, out + "/joblines-edit-large.png", large);
    press(lines, Qt::Key_Escape);
    test::shoot(lines, out + "/joblines-large.png", large);

    for (const QString &m : prompter.messages())
        qInfo("message: %s", qPrintable(m));
    return 0;
}
