#include "forms.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QtTest>

// The three windows: what is shown at start, the list and information
// buttons, closing, and the look of the player window's tool bar.
class TestWindows : public QObject {
    Q_OBJECT
private slots:
    void onlyThePlayerWindowIsVisibleAtStart()
    {
        Forms forms;
        forms.start();
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form1->size(), QSize(910, 366));
        QCOMPARE(Form2->size(), QSize(674, 367));
        QCOMPARE(Form3->size(), QSize(544, 293));
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер "));
    }

    void designValuesOfTheStateControls()
    {
        Forms forms;
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("iiCheck"));
        QCOMPARE(Form1->nextRL->text(), QStringLiteral("nextRL"));
        QCOMPARE(Form1->showHint->text(), QStringLiteral("showHint"));
        QCOMPARE(Form1->kNull->text(), QStringLiteral("null"));
        QVERIFY(Form2->conTin->isChecked());
        QVERIFY(!Form1->fScreen->isChecked());
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Запуск"));
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("playtoolbuttonbordered"));
        QCOMPARE(Form1->Timer1->Interval(), 100);
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer2->Interval(), 1000);
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->hide->Interval(), 5000);
        QVERIFY(!Form1->hide->Enabled());
        QCOMPARE(Form1->VolumeBar->Value(), 0.5f);
        QCOMPARE(Form1->VolumeBar->Max(), 1.0f);
        QCOMPARE(Form1->VolumeBar->RotationAngle(), 180);
        QVERIFY(!Form1->TrackBar->Tracking());
        QCOMPARE(Form1->cTime->text(), QStringLiteral("00:00:00"));
        QCOMPARE(Form2->SearchBox1->text(), QStringLiteral("Поиск ..."));
    }

    void listButtonTogglesThePlayListWindow()
    {
        Forms forms;
        forms.start();
        QTest::mouseClick(Form1->bList, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        QTest::mouseClick(Form1->bList, Qt::LeftButton);
        QVERIFY(!Form2->isVisible());
        QTest::keyClick(Form1, Qt::Key_F12);
        QVERIFY(Form2->isVisible());
    }

    void playListWindowIsCentredOnFirstShowingUnlessPlaced()
    {
        {
            Forms forms;
            forms.start();
            Form1->bListClick(Form1->bList);
            QVERIFY(QTest::qWaitForWindowExposed(Form2));
            const QPoint centre = Form2->frameGeometry().center();
            const QPoint screen = Form2->screen()->availableGeometry().center();
            QVERIFY2((centre - screen).manhattanLength() <= 2, "centred on the desktop");
        }
        {
            Forms forms;
            forms.writeHome("tolvu.settings.ini", "[List]\nTop=100\nLeft=120\n");
            forms.start();
            Form1->bListClick(Form1->bList);
            QVERIFY(QTest::qWaitForWindowExposed(Form2));
            QCOMPARE(Form2->pos(), QPoint(120, 100));
        }
    }

    void infoButtonShowsTheInformationWindowOnce()
    {
        Forms forms;
        forms.start();
        QTest::mouseClick(Form1->bInfo, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        // Its show handler does not run again for a window that is visible.
        Form3->Memo1->setPlainText(QStringLiteral("marker"));
        QTest::mouseClick(Form1->bInfo, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->Memo1->toPlainText(), QStringLiteral("marker"));
    }

    void closingSecondaryWindowsOnlyHidesThem()
    {
        Forms forms;
        forms.start();
        Form1->bListClick(Form1->bList);
        Form1->bInfoClick(Form1->bInfo);
        Form2->ListBox1->Add(QStringLiteral("/m/a.mp3"));
        QVERIFY(Form2->close());
        QVERIFY(Form3->close());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form2->ListBox1->Count(), 1);
        QVERIFY(Form1->isVisible());
    }

    void closingThePlayerWindowEndsTheProgramOnce()
    {
        Forms forms;
        forms.start();
        Form1->bListClick(Form1->bList);
        QSignalSpy closed(Form1, &TForm::Closed);
        QSignalSpy listClosed(Form2, &TForm::Closed);
        QTest::mouseClick(Form1->bExit, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(listClosed.count(), 0);
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form2->isVisible());
        // Its close handler wrote the settings file.
        QVERIFY(forms.readHome("tolvu.settings.ini").contains("Last=0"));
    }

    void checkBoxesStandApartFromTheirLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::newRow("repeat") << "Label2" << "cRepeat";
        QTest::newRow("shuffle") << "Label1" << "cShuffle";
    }

    // A gap lies between a label's text and the box to its right, under the
    // player's style; a click on the label or into the gap ticks nothing.
    void checkBoxesStandApartFromTheirLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, box);

        QFile style(QStringLiteral(":/tolvu.qss"));
        QVERIFY(style.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        const auto plainStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Forms forms;
        forms.start();
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        auto *text = Form2->findChild<QLabel *>(label);
        auto *check = Form2->findChild<QCheckBox *>(box);
        QVERIFY(text && check);

        QVERIFY(text->alignment() & Qt::AlignLeft);
        const int textRight =
            text->x() + text->contentsRect().left() + text->fontMetrics().horizontalAdvance(text->text());
        QStyleOptionButton option;
        option.initFrom(check);
        const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)
                                    .translated(check->pos());
        QVERIFY2(indicator.left() - textRight >= 5,
                 qPrintable(QStringLiteral("gap %1 px").arg(indicator.left() - textRight)));

        const int y = text->y() + text->height() / 2;
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 2, text->height() / 2));
        QTest::mouseClick(Form2->Layout1, Qt::LeftButton, {}, QPoint(text->geometry().right() + 2, y));
        QVERIFY(!check->isChecked());
        QTest::mouseClick(check, Qt::LeftButton, {}, indicator.translated(-check->pos()).center());
        QVERIFY(check->isChecked());
    }

    void toolBarButtonsShowTheirIconsInOrder()
    {
        Forms forms;
        forms.start();
        const QList<QWidget *> order = {Form1->bOpen, Form1->bPause, Form1->Button2, Form1->bList,
                                        Form1->bPrevious, Form1->bNext, Form1->Button1, Form1->Show,
                                        Form1->VolumeBar, Form1->bInfo, Form1->bExit};
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order[i - 1]->x() < order[i]->x(), qPrintable(order[i]->objectName()));
        QCOMPARE(Form1->bExit->geometry().right(), Form1->ToolBar1->width() - 1);
        QCOMPARE(Form1->bPause->size(), QSize(46, 46));
        QCOMPARE(Form1->ToolBar1->height(), 46);
        QCOMPARE(Form1->Rectangle3->height(), 20);
        QCOMPARE(Form1->VolumeBar->width(), 195);
        QCOMPARE(Form1->cTime->width(), 77);

        // Every button draws an icon: some light pixels on the dark bar.
        const QImage bar = Form1->ToolBar1->grab().toImage();
        for (QWidget *w : order) {
            if (w == Form1->VolumeBar)
                continue;
            const QImage image = bar.copy(w->geometry());
            int light = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    light += qGray(image.pixel(x, y)) > 150;
            QVERIFY2(light > 20, qPrintable(w->objectName() + QStringLiteral(" shows no icon")));
        }
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
