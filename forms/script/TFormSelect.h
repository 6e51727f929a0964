#pragma once
#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;

// The drop-down choice of the main window's command buttons and configuration key. It grows by 7
// pixels per character of its longest item beyond 7.
class TFormSelect : public QDialog {
public:
    explicit TFormSelect(QWidget *owner = nullptr);

    void Reset();
    void SetCaption(const std::string &text);
    void AddItem(const std::string &text);
    void AddItemObject(const std::string &text, QWidget *window);
    void SetSelectedIndex(int index) { m_preselected = index; }
    int GetSelectedIndex() const;
    QWidget *GetSelectedObject() const;
    void FitWidth();
    void CheckBoxAutoResultClick();
    // The dialog's outer width as designed (client width + borders).
    int dialogWidth() const { return m_dialogWidth; }

    QComboBox *ComboBoxSelection;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    QCheckBox *CheckBoxAutoResult;
    int m_preselected = 0;
    int m_longestItem = 7;
    bool m_autoResult = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeControls(int comboWidth, int dialogWidth, int buttonLeft);
    int m_dialogWidth = 206;
};
