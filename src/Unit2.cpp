#include "Unit2.h"

#include "Unit1.h"
#include "platform/files/HomeDir.h"
#include "platform/desktop/KeyRouting.h"
#include "platform/files/ListFile.h"
#include "platform/widgets/TApplication.h"

TForm2 *Form2 = nullptr;

namespace {
// The search box's text at start, shown grey as a prompt.
const QString kSearchPrompt = QStringLiteral("Поиск ...");
} // namespace

TForm2::TForm2(QWidget *parent) : TForm(parent)
{
    setupUi(this);
    SetBorderStyle(TFormBorderStyle::Single);
    SetNoBorderIcons();
    SetPosition(TFormPosition::DesktopCenter);

    SearchBox1 = ListBox1->SearchBox();
    QFont searchFont = SearchBox1->font();
    searchFont.setPixelSize(14);
    SearchBox1->setFont(searchFont);
    SearchBox1->setText(kSearchPrompt);
    SearchBox1->SetPrompt(kSearchPrompt);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->MultiSelect = true;

    connect(ListBox1, &TListBox::OnDblClick, this, Handler([this] { ListBox1DblClick(ListBox1); }));
    connect(bApp, &QPushButton::clicked, this, Handler([this] { bAppClick(bApp); }));
    connect(bDel, &QPushButton::clicked, this, Handler([this] { bDelClick(bDel); }));
    connect(bErase, &QPushButton::clicked, this, Handler([this] { bEraseClick(bErase); }));
    connect(bExit, &QPushButton::clicked, this, Handler([this] { bExitClick(bExit); }));
    connect(SearchBox1, &TSearchBox::OnClick, this, Handler([this] { SearchBox1Click(SearchBox1); }));
    KeyRouting::install(this, Handler([this](quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift) {
        FormKeyDown(this, Key, KeyChar, Shift);
    }));
    KeyRouting::setKeyDown(SearchBox1, Handler([this](quint16 &Key, QChar &KeyChar, Qt::KeyboardModifiers Shift) {
        SearchBox1KeyDown(SearchBox1, Key, KeyChar, Shift);
    }));
}

// Plays the selected entry from its beginning, or tells that its file is
// missing.
void TForm2::ListBox1DblClick(QObject *)
{
    const int index = ListBox1->ItemIndex();
    iiCheck->setText(index >= 0 ? QString::number(index) : QStringLiteral("iiCheck"));
    if (ListBox1->Count() == 0 || index < 0)
        return;
    const QString entry = ListBox1->Item(index);
    if (!FileExists(entry)) {
        TForm1::ShowMissingFile(entry);
        return;
    }
    Form1->PlayEntry(index);
}

namespace {

// A name with its line breaks shown as "↵", so that a message box shows it
// on one line.
QString shownName(QString name)
{
    return name.replace(QStringLiteral("\r\n"), QStringLiteral("↵"))
        .replace(u'\r', u'↵')
        .replace(u'\n', u'↵');
}

// Tells which chosen files were left out of the list, and why.
void tellRefused(const QStringList &refused)
{
    QStringList names;
    for (const QString &name : refused)
        names << QStringLiteral("«") + shownName(name) + QStringLiteral("»");
    const QString why = QStringLiteral(
        "перевод строки (показан как ↵), а в списке воспроизведения каждая запись занимает одну строку.");
    Dialogs().ShowMessage(
        refused.size() == 1
            ? QStringLiteral("Файл ") + names[0] + QStringLiteral(" не добавлен в список: в его имени есть ") + why
            : QStringLiteral("Эти файлы не добавлены в список: в их именах есть ") + why + QStringLiteral("\n\n")
                  + names.join(u'\n'));
}

} // namespace

// Names that the list file could not hold as one line are left out, and the
// user is told which.
void TForm2::bAppClick(QObject *)
{
    OpenDialog1->Filter = MediaFilter;
    if (!OpenDialog1->Execute())
        return;
    QStringList refused;
    ListBox1->BeginUpdate();
    const QStringList files = OpenDialog1->Files;
    for (const QString &file : files) {
        if (ListFile::canHold(file))
            ListBox1->Add(file);
        else
            refused << file;
    }
    ListBox1->EndUpdate();
    if (!refused.isEmpty())
        tellRefused(refused);
}

void TForm2::bDelClick(QObject *)
{
    Dialogs().MessageDialog(QStringLiteral("Удалить ?"), [this](int result) { DeleteConfirmed(result); });
}

// The entry and the count are read when the answer arrives: a track that
// ended meanwhile may have moved the selection.
void TForm2::DeleteConfirmed(int result)
{
    if (result != mrYes)
        return;
    iiCheck->setText(QString::number(ListBox1->Count() - 2));
    ListBox1->Delete(ListBox1->ItemIndex());
}

void TForm2::bEraseClick(QObject *)
{
    if (ListBox1->Count() == 0)
        return;
    Dialogs().MessageDialog(QStringLiteral("Очистить список?"), [this](int result) { EraseConfirmed(result); });
}

void TForm2::EraseConfirmed(int result)
{
    if (result == mrYes)
        ListBox1->Clear();
}

void TForm2::bExitClick(QObject *)
{
    setVisible(false);
}

void TForm2::FormClose(QObject *)
{
}

void TForm2::FormKeyDown(QObject *, quint16 &Key, QChar &, Qt::KeyboardModifiers)
{
    if (Key == vk::Escape) {
        ListBox1->SetDragMode(dmManual);
        ListBox1->RealignContent();
        if (Form1->fScreen->isChecked())
            Close();
    }
    if (Key == vk::F12)
        Form1->bListClick(Form1->bList);
}

void TForm2::SearchBox1Click(QObject *)
{
    if (SearchBox1->text() == kSearchPrompt)
        SearchBox1->setText(QString());
}

void TForm2::SearchBox1KeyDown(QObject *, quint16 &Key, QChar &, Qt::KeyboardModifiers)
{
    if (Key == vk::Escape)
        SearchBox1->setText(QString());
}
