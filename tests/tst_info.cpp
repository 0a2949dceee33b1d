/*
 * Drives the information window through the main form's bInfo button and checks what it shows and
 * does. Each test builds its own Forms and calls start() before touching Form1 or Form3. showInfo
 * opens the window and waits for it, memoLines reads Memo1 back, and EventCounter watches raw
 * mouse events on the kestURL label. Opened addresses are checked through forms.dialogs.urls,
 * where each opening is expected to appear once.
 */
#include "forms.h"

#include "Unit1.h"
#include "Unit3.h"
#include "platform/desktop/SysInfo.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QtTest>

namespace {

// Returns false if the click left Form3 hidden or it was not exposed in time; the && skips the
// wait when the window is hidden, and callers wrap the result in QVERIFY so the test stops before
// reading Form3.
bool showInfo()
{
    QTest::mouseClick(Form1->bInfo, Qt::LeftButton);
    return Form3->isVisible() && QTest::qWaitForWindowExposed(Form3);
}

// Walks QTextBlocks rather than splitting toPlainText, so each block, empty ones included, becomes
// one entry; a blank, a text and a blank line give three entries.
QStringList memoLines()
{
    QStringList lines;
    for (QTextBlock block = Form3->Memo1->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

// Counts the mouse events of one kind that reach a widget.
class EventCounter : public QObject {
public:
    // The filter stays installed for the counter's lifetime; type is expected to be a mouse event
    // type, since eventFilter casts on a type match.
    EventCounter(QWidget *widget, QEvent::Type type) : type_(type) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The cast is reached only after the type check, and only left-button events are counted.
        if (event->type() == type_ && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ++count;
        // Returning false passes every event on, so counting never changes what the label
        // receives.
        return false;
    }

private:
    QEvent::Type type_;
};

} // namespace

// The information window: its memo, the vendor's link and its exit button.
class TestInfo : public QObject {
    Q_OBJECT
private slots:
    // Shows the window three ways, first, after bExit and after close(), and expects exactly the
    // same three lines each time, so a showing replaces the memo text rather than appending to it.
    void everyShowingWritesTheSameThreeLines()
    {
        Forms forms;
        forms.start();
        const QStringList expected{QString(), QStringLiteral("  Работает под: ") + OSVersion(), QString()};

        QVERIFY(showInfo());
        QCOMPARE(memoLines(), expected);
        QTest::mouseClick(Form3->bExit, Qt::LeftButton);
        QVERIFY(!Form3->isVisible());
        QVERIFY(showInfo());
        QCOMPARE(memoLines(), expected);
        // Closed by the window manager and shown again: still three lines.
        QVERIFY(Form3->close());
        QVERIFY(showInfo());
        QCOMPARE(memoLines(), expected);
    }

    // Clicks into the memo, types three letters and a backspace, then expects the text unchanged
    // and no context menu.
    void memoIsReadOnly()
    {
        Forms forms;
        forms.start();
        QVERIFY(showInfo());
        const QString text = Form3->Memo1->toPlainText();
        QTest::mouseClick(Form3->Memo1->viewport(), Qt::LeftButton);
        QTest::keyClicks(Form3->Memo1, QStringLiteral("abc"));
        QTest::keyClick(Form3->Memo1, Qt::Key_Backspace);
        QCOMPARE(Form3->Memo1->toPlainText(), text);
        QCOMPARE(Form3->Memo1->contextMenuPolicy(), Qt::NoContextMenu);
    }

    void linkIsUnderlinedFromTheFirstShowing()
    {
        Forms forms;
        forms.start();
        // Not underlined before the first showing; the underline is expected to appear on that
        // showing and to survive hiding and showing again.
        QVERIFY(!Form3->kestURL->font().underline());
        QVERIFY(showInfo());
        QVERIFY(Form3->kestURL->font().underline());
        QCOMPARE(Form3->kestURL->font().pixelSize(), 13);
        QCOMPARE(Form3->kestURL->text(), VendorUrl);
        QTest::mouseClick(Form3->bExit, Qt::LeftButton);
        QVERIFY(showInfo());
        QVERIFY(Form3->kestURL->font().underline());
    }

    void clickOnTheLinkOpensTheVendorsAddressOnce()
    {
        Forms forms;
        forms.start();
        QVERIFY(showInfo());
        QTest::mouseClick(Form3->kestURL, Qt::LeftButton);
        QCOMPARE(forms.dialogs.urls, QStringList{VendorUrl});
        // A press that is released outside the label is no click.
        QTest::mousePress(Form3->kestURL, Qt::LeftButton);
        // The release at (-5,-5) lies outside the label's rect, so the count must stay at one.
        QTest::mouseRelease(Form3->kestURL, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(forms.dialogs.urls.size(), 1);
    }

    void doubleClickOnTheLinkOpensItOnceMoreThanItsClicks()
    {
        Forms forms;
        forms.start();
        QVERIFY(showInfo());
        EventCounter releases(Form3->kestURL, QEvent::MouseButtonRelease);
        EventCounter doubleClicks(Form3->kestURL, QEvent::MouseButtonDblClick);

        // Through the window system, as a user's double-click comes.
        const QPoint centre = Form3->kestURL->mapTo(Form3, Form3->kestURL->rect().center());
        QTest::mouseDClick(Form3->windowHandle(), Qt::LeftButton, {}, centre);
        QCOMPARE(doubleClicks.count, 1);
        // Every release over the label is a click and the double-click adds
        // one: two clicks and the double-click open the address three times.
        QCOMPARE(releases.count, 2);
        QCOMPARE(forms.dialogs.urls.size(), releases.count + 1);
        for (const QString &url : forms.dialogs.urls)
            QCOMPARE(url, VendorUrl);
    }

    // bExit hides only Form3: Form1 stays visible and no address is opened.
    void exitButtonHidesTheWindowOnly()
    {
        Forms forms;
        forms.start();
        QVERIFY(showInfo());
        QTest::mouseClick(Form3->bExit, Qt::LeftButton);
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(forms.dialogs.urls.isEmpty());
    }
};

QTEST_MAIN(TestInfo)
#include "tst_info.moc"
