#pragma once
#include "forms/common/TransponderChooser.h"

#include <QDialog>

class DialogKeys;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Select Transponder Addresses": on entering LCC mode the engineer picks the COBS, one of its
// LCCs and the transponders of that LCC to poll, from the loaded site database.
class TFormAddress : public QDialog, public TransponderChooser {
public:
    static constexpr int clientWidth = 284;
    static constexpr int clientHeight = 197;
    static constexpr int maxTprAddresses = 50;

    explicit TFormAddress(QWidget *parent = nullptr);

    // Whether COBS data files are loaded; without them no address is offered.
    void SetCobsDataLoaded(bool loaded);
    void setCobsDataLoaded(bool loaded) override { SetCobsDataLoaded(loaded); }
    // Empties and disables the three lists and disables OK.
    void ClearLists();
    // The COBS address and LCC number preselected when the lists are filled.
    void SetAddresses(int cobs, int lcc);
    void FillCobsList();
    // The LCC of the last LCC entry chosen.
    int GetLccNumber() const;
    // The transponder address of every selected entry, in list order; at most maxTprAddresses.
    void GetTprAddresses(int *addresses, int &count) const;

    // The same operations under the names the main window calls them by.
    void Clear() { ClearLists(); }
    void SetCobsAndLcc(int cobs, int lcc) { SetAddresses(cobs, lcc); }
    void FillCobsAddresses() { FillCobsList(); }
    int GetLcc() const { return GetLccNumber(); }
    void GetSelectedTransponders(int *addresses, int &count) const { GetTprAddresses(addresses, count); }

    // The main window's question on entering LCC mode: offers the site from that LCC on.
    bool chooseTransponders(int currentLcc, Choice &choice) override;

    void ComboBoxCOBSAddressChange();
    void ComboBoxLCCAddressChange();
    void ListBoxTPRAddressClick();
    void FormShow();

    QComboBox *ComboBoxCOBSAddress;
    QComboBox *ComboBoxLCCAddress;
    QListWidget *ListBoxTPRAddress;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    DialogKeys *keys;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ClearCobsList();
    void ClearLccList();
    void ClearTprList();
    // F2 and F3 pressed again: the next entry (after the last the first) and its change handler.
    void StepList(QComboBox *list);

    bool m_cobsDataLoaded = false;
    int m_cobsAddress = 0;
    int m_lccNumber = 0;
};
