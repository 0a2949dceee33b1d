#pragma once

#include "platform/widgets/TForm.h"
#include "ui_Unit3.h"

// The information window: the product line, the vendor's link and the
// operating-system line.
class TForm3 : public TForm, public Ui::TForm3 {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    // `Top` is the band that holds the labels.
    using Ui::TForm3::Top;

    void FormShow(QObject *Sender);
    void kestURLClick(QObject *Sender);
    void kestURLDblClick(QObject *Sender);
    void kestURLMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, qreal X, qreal Y);
    void gbURLClick(QObject *Sender);
    void bExitClick(QObject *Sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void OnShow() override { FormShow(this); }
};

extern TForm3 *Form3;

// The vendor's web address, shown by the link and opened by it.
extern const QString VendorUrl;
