#pragma once
#include <QDialog>

#include <string>

class ConfigurationManager;
class QLabel;
class QTabWidget;
class StringGrid;

// "Information": the sign-type catalogue as the program loaded it, read-only, one tab per kind of
// record, with the picture of the selected aspect or pictogram and the drive codes of the selected
// matrix indicator. Filled once, when it is made.
class TFormViewConfig : public QDialog {
public:
    static constexpr int clientWidth = 741;
    static constexpr int clientHeight = 374;
    // The drive-code grid's rows with its heading, at least; an indicator with more codes adds rows.
    static constexpr int driveCodeRows = 32;

    // Without a catalogue, the program's one, looked up each time it is read.
    explicit TFormViewConfig(QWidget *parent = nullptr, ConfigurationManager *catalogue = nullptr);

    void FormCreate();
    void StringGridAspectSelectCell(int column, int row, bool &canSelect);
    void StringGridPictogramSelectCell(int column, int row, bool &canSelect);
    void StringGridMatrixIndicatorSelectCell(int column, int row, bool &canSelect);

    QTabWidget *PageControl = nullptr;
    StringGrid *StringGridSac = nullptr;
    StringGrid *StringGridAspect = nullptr;
    StringGrid *StringGridPictogram = nullptr;
    StringGrid *StringGridMatrixIndicator = nullptr;
    StringGrid *StringGridAspectDriveCode = nullptr;
    StringGrid *StringGridMessageSign = nullptr;
    StringGrid *StringGridVMS = nullptr;
    StringGrid *StringGridMS3 = nullptr;
    StringGrid *StringGridMS4 = nullptr;
    StringGrid *StringGridEMI94xx = nullptr;
    QLabel *ImageAspect = nullptr;
    QLabel *ImagePictogram = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    using SelectHandler = void (TFormViewConfig::*)(int, int, bool &);
    StringGrid *addGrid(QWidget *page, const char *name, SelectHandler onSelect = nullptr);
    // Shows the picture file of the Aspects folder, or nothing when it cannot be read.
    static void showPicture(QLabel *image, const std::string &fileName);

    const ConfigurationManager &catalogue() const;

    ConfigurationManager *m_catalogue;
};
