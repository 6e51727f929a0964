#pragma once
#include "forms/LinkChooser.h"

#include <QDialog>

class QRadioButton;

// "Select Link": the transponder-sign, IP and LCC links, the unavailable ones disabled.
class TFormSelMode : public QDialog, public LinkChooser {
public:
    explicit TFormSelMode(QWidget *parent = nullptr);

    int chooseLink(const Offer &offer) override;
    // Sets the buttons for an offer without showing the dialog (the gallery shows it so).
    void prepare(const Offer &offer);
    int choice() const;

private:
    QRadioButton *m_tpr;
    QRadioButton *m_ip;
    QRadioButton *m_lcc;
};
