#pragma once

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TForm.h"
#include "ui_Unit2.h"

// The play-list window: the list with its search box, the list commands and
// the repeat and shuffle options.
class TForm2 : public TForm, public Ui::TForm2 {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    TSearchBox *SearchBox1 = nullptr;    // the search box inside the list
    TOpenDialog *OpenDialog1 = nullptr;  // several files at once

    void ListBox1DblClick(QObject *Sender);
    void bAppClick(QObject *Sender);
    void bDelClick(QObject *Sender);
    void bEraseClick(QObject *Sender);
    void bExitClick(QObject *Sender);
    void FormClose(QObject *Sender);
    void FormKeyDown(QObject *Sender, quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void SearchBox1Click(QObject *Sender);
    void SearchBox1KeyDown(QObject *Sender, quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift);
    void DeleteConfirmed(int result);
    void EraseConfirmed(int result);

protected:
    void OnClose() override { FormClose(this); }
};

extern TForm2 *Form2;
