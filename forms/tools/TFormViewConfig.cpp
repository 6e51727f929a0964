/*
 * Shows the loaded sign catalogue read-only, one tab per kind of record, each tab holding a
 * StringGrid filled from a catalogueTables function. The constructor creates every page and grid,
 * creating each grid through addGrid, and then calls FormCreate. FormCreate fills each grid once
 * through fill, which sizes the grid, writes the headings and rows, and then only widens columns
 * to fit. It also shows the pictures of aspect 0 and pictogram 0. addGrid attaches a selection
 * handler to the aspect, pictogram and matrix-indicator grids; a handler that clears canSelect
 * sends its grid back to the previous selection. Selecting a matrix indicator refills the
 * drive-code grid below it, and catalogue() finds the catalogue again at each use.
 */
#include "forms/tools/TFormViewConfig.h"

#include "components/PictureFile.h"
#include "core/catalogue/CatalogueTables.h"
#include "core/catalogue/ConfigurationManager.h"
#include "forms/common/AlwaysOnTop.h"
#include "platform/ProgramFolder.h"
#include "script/PlainFileName.h"
#include "widgets/CompactTabs.h"
#include "widgets/Fonts.h"
#include "widgets/StringGrid.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

constexpr int fontPointSize = 8;
constexpr int rowHeight = 16;
constexpr int aspectPictureSide = 121;
constexpr const char *pictureFolder = "Aspects/";

QString latin1(const std::string &text)
{
    // fromLatin1 maps each byte to one character, so catalogue text never fails to convert.
    return QString::fromLatin1(text.c_str());
}

// Widens each column that would cut off a heading or a value; a column is never made narrower.
void widenToContents(StringGrid *grid)
{
    // Room for the cell's margins and grid line.
    constexpr int cellPadding = 8;
    // Fixed cells are measured with a bold copy of the grid's font, and all other cells with the
    // grid's own font.
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics plain(grid->font());
    const QFontMetrics heading(bold);
    StringGridModel &cells = grid->cells();
    for (int column = 0; column < cells.columnCount(); ++column) {
        int needed = 0;
        for (int row = 0; row < cells.rowCount(); ++row) {
            const QFontMetrics &metrics = cells.isFixed(row, column) ? heading : plain;
            // For example, a text 100 pixels wide needs 108; a column of 90 becomes 108, and a
            // column of 120 stays at 120.
            needed = std::max(needed, metrics.horizontalAdvance(cells.cell(row, column)) + cellPadding);
        }
        if (needed > grid->columnWidth(column))
            grid->setColumnWidth(column, needed);
    }
}

// Headings, widths and rows into a grid; the grid has a row per record below its heading, and at
// least minimumRows rows.
void fill(StringGrid *grid, std::initializer_list<const char *> headings, std::initializer_list<int> widths,
          const CatalogueTable &table, int minimumRows = 0)
{
    StringGridModel &cells = grid->cells();
    const int columns = static_cast<int>(headings.size());
    // One heading row plus one row per record, raised to minimumRows. For example, 4 records give
    // 5 rows, 4 records with a minimum of 32 give 32 rows, and an empty table with no minimum
    // gives only the heading row.
    cells.setSize(std::max(minimumRows, static_cast<int>(table.size()) + 1), columns);
    cells.setFixed(1, 1);
    int column = 0;
    for (const char *heading : headings)
        cells.setCell(0, column++, QString::fromLatin1(heading));
    const std::vector<int> given(widths);
    // Columns beyond the end of widths take its last entry, so {110} gives each of 5 columns 110.
    // Every call in this file passes at least one width.
    for (column = 0; column < columns; ++column)
        grid->setColumnWidth(column, given[std::min<std::size_t>(column, given.size() - 1)]);
    for (std::size_t row = 0; row < table.size(); ++row)
        for (std::size_t c = 0; c < table[row].size() && static_cast<int>(c) < columns; ++c)
            cells.setCell(static_cast<int>(row) + 1, static_cast<int>(c), latin1(table[row][c]));
    // Widening runs after the given widths are applied, so those widths act as minimums.
    widenToContents(grid);
}

} // namespace

TFormViewConfig::TFormViewConfig(QWidget *parent, ConfigurationManager *catalogue)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_catalogue(catalogue)
{
    setWindowTitle(QStringLiteral("Information"));
    setFixedSize(clientWidth, clientHeight);
    setFont(fonts::design(fontPointSize));
    PageControl = new QTabWidget(this);
    useCompactTabs(PageControl);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    auto page = [this](const char *tab) {
        auto *widget = new QWidget;
        // Tabs appear in the order this lambda is called.
        PageControl->addTab(widget, QString::fromLatin1(tab));
        return widget;
    };
    // The grids fill their pages; their column widths, those of the original window, use all of its width.
    const auto snug = [](auto *layout) {
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(4);
        return layout;
    };
    QWidget *sacPage = page("Standard Aspect Codes");
    StringGridSac = addGrid(sacPage, "StringGridSac");
    snug(new QVBoxLayout(sacPage))->addWidget(StringGridSac);

    QWidget *aspectPage = page("Aspects");
    // The handler is a member-function pointer, which addGrid calls on this dialog.
    StringGridAspect = addGrid(aspectPage, "StringGridAspect", &TFormViewConfig::StringGridAspectSelectCell);
    auto *aspectGroup = new QGroupBox(QStringLiteral("Selected Aspect"), aspectPage);
    ImageAspect = new QLabel(aspectGroup);
    // A fixed square. Its maximumSize is therefore also 121, and showPicture scales larger aspect
    // pictures down to it.
    ImageAspect->setFixedSize(aspectPictureSide, aspectPictureSide);
    ImageAspect->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(aspectGroup))->addWidget(ImageAspect, 0, Qt::AlignCenter);
    auto *aspectLayout = snug(new QHBoxLayout(aspectPage));
    aspectLayout->addWidget(StringGridAspect, 1);
    aspectLayout->addWidget(aspectGroup);

    QWidget *pictogramPage = page("Pictogram");
    StringGridPictogram =
        addGrid(pictogramPage, "StringGridPictogram", &TFormViewConfig::StringGridPictogramSelectCell);
    auto *pictogramGroup = new QGroupBox(QStringLiteral("Selected Pictogram"), pictogramPage);
    ImagePictogram = new QLabel(pictogramGroup);
    ImagePictogram->setAlignment(Qt::AlignCenter);
    // Only a minimum is set here, so maximumSize keeps Qt's default. showPicture therefore never
    // scales a pictogram down, and the label grows to fit the picture instead.
    ImagePictogram->setMinimumSize(aspectPictureSide, aspectPictureSide);
    snug(new QVBoxLayout(pictogramGroup))->addWidget(ImagePictogram, 0, Qt::AlignCenter);
    auto *pictogramLayout = snug(new QHBoxLayout(pictogramPage));
    pictogramLayout->addWidget(StringGridPictogram, 1);
    pictogramLayout->addWidget(pictogramGroup);

    QWidget *indicatorPage = page("Matrix Indicators");
    StringGridMatrixIndicator = addGrid(indicatorPage, "StringGridMatrixIndicator",
                                        &TFormViewConfig::StringGridMatrixIndicatorSelectCell);
    StringGridAspectDriveCode = addGrid(indicatorPage, "StringGridAspectDriveCode");
    auto *indicatorLayout = snug(new QVBoxLayout(indicatorPage));
    indicatorLayout->addWidget(StringGridMatrixIndicator, 1);
    indicatorLayout->addWidget(StringGridAspectDriveCode, 1);

    const auto single = [&](const char *tab, const char *name) {
        QWidget *p = page(tab);
        StringGrid *grid = addGrid(p, name);
        snug(new QVBoxLayout(p))->addWidget(grid);
        return grid;
    };
    StringGridMessageSign = single("Message Signs", "StringGridMessageSign");
    StringGridVMS = single("Variable Message Signs", "StringGridVMS");
    StringGridMS3 = single("MS3", "StringGridMS3");
    StringGridMS4 = single("MS4", "StringGridMS4");
    StringGridEMI94xx = single("Intelligent Indicators", "StringGridEMI94xx");

    addAlwaysOnTopItem(this);
    // This must follow the grid creation above, because fill writes into every grid.
    FormCreate();
}

StringGrid *TFormViewConfig::addGrid(QWidget *page, const char *name, SelectHandler onSelect)
{
    auto *grid = new StringGrid(page);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Grids without a handler get no selection connection.
    if (onSelect) {
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, grid, onSelect](const QModelIndex &current, const QModelIndex &previous) {
                    if (!current.isValid())
                        return;
                    bool canSelect = true;
                    (this->*onSelect)(current.column(), current.row(), canSelect);
                    if (canSelect)
                        return;
                    // A row that may not be selected: back to where the selection was.
                    const QSignalBlocker quiet(grid->selectionModel());
                    if (previous.isValid())
                        grid->selectionModel()->setCurrentIndex(
                            previous, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    else
                        grid->selectionModel()->clear();
                });
    }
    return grid;
}

void TFormViewConfig::FormCreate()
{
    const ConfigurationManager &c = catalogue();
    using namespace catalogueTables;
    // The code grid has a row for every code 1 to 255.
    fill(StringGridSac, {"SAC", "Mnemonic", "Name"}, {235}, standardAspectCodes(c));
    fill(StringGridAspect, {"ID", "SAC", "SAC Mnemonic", "Aspect Mnemonic", "File"}, {110}, aspects(c));
    // A picture that is missing leaves the picture empty; the other tabs are filled all the same.
    const auto aspect = c.getAspect(0);
    showPicture(ImageAspect, aspect ? aspect->getFileName() : std::string());
    fill(StringGridMessageSign,
         {"ID", "Mnemonic", "Stores Code", "Lines", "Width", "Flasher D/B", "Luminance", "Test2 Stages",
          "Lant Override", "Pictograms"},
         {40, 64, 84, 60, 60, 85, 70, 90, 90, 70}, messageSigns(c));
    fill(StringGridVMS,
         {"ID", "Mnemonic", "Stores Code", "Protocol", "Lanterns", "Flasher D/B", "Luminance",
          "Lant Override"},
         {40, 95, 95, 105, 95, 95, 95, 95}, variMessageSigns(c));
    fill(StringGridMS3,
         {"ID", "Mnemonic", "Stores Code", "Lines", "Width", "TextWidth", "Test2 Stages", "Pictograms"},
         {40, 95, 95, 105, 95, 95, 95, 95}, ms3Signs(c));
    fill(StringGridMS4,
         {"ID", "Mnemonic", "Stores Code", "Flasher D/B", "Luminance", "Test2 Stages", "Lant Override",
          "Pictograms", "Blank Message Lines"},
         {35, 65, 75, 80, 65, 85, 80, 70, 110}, ms4Signs(c));
    fill(StringGridMatrixIndicator,
         {"ID", "Mnemonic", "Stores Code", "Amber Lanterns", "Red Lanterns", "Flasher D/B", "Luminance"},
         {99}, matrixIndicators(c));
    // The drive-code grid gets only its headings here: an empty table with driveCodeRows as the
    // minimum. Its rows are filled when a matrix indicator is selected.
    fill(StringGridAspectDriveCode,
         {"Aspect #", "Aspect Mnemonic", "Drive Code", "Amber Lanterns", "Red Lanterns"}, {139}, {},
         driveCodeRows);
    fill(StringGridEMI94xx,
         {"ID", "Mnemonic", "Stores Code", "Flasher D/B", "Luminance", "Default CountdownDelay(sec)"},
         {55, 100, 105, 110, 110, 190}, intelligentIndicators(c));
    fill(StringGridPictogram,
         {"ID", "Symbol (Hex)", "Text", "Large Pictogram File", "Small Pictogram File",
          "Display Setting String"},
         {35, 70, 80, 130, 130, 120}, pictograms(c));
    const auto pictogram = c.getPictogram(0);
    showPicture(ImagePictogram, pictogram ? pictogram->getLargeFileName() : std::string());
}

void TFormViewConfig::StringGridAspectSelectCell(int, int row, bool &canSelect)
{
    // Row 0 is the heading row, so clicking row 3 asks for aspect 2. A row below 1, or an index
    // with no aspect, refuses the selection.
    const auto aspect = catalogue().getAspect(row - 1);
    canSelect = row >= 1 && aspect;
    if (canSelect)
        showPicture(ImageAspect, aspect->getFileName());
}

void TFormViewConfig::StringGridPictogramSelectCell(int, int row, bool &canSelect)
{
    // This follows the same rule as the aspects: grid row r shows pictogram r-1, and the heading
    // row is refused.
    const auto pictogram = catalogue().getPictogram(row - 1);
    canSelect = row >= 1 && pictogram;
    if (canSelect)
        showPicture(ImagePictogram, pictogram->getLargeFileName());
}

void TFormViewConfig::StringGridMatrixIndicatorSelectCell(int, int row, bool &canSelect)
{
    // Every row is accepted here, including the heading row, which asks for the drive codes of
    // index -1.
    canSelect = true;
    const CatalogueTable codes = catalogueTables::driveCodes(catalogue(), row - 1);
    StringGridModel &cells = StringGridAspectDriveCode->cells();
    const int columns = cells.columnCount();
    // For example, 40 codes need 41 rows, while 10 codes keep 32 rows and leave rows 11 to 31
    // blank.
    const int rows = std::max(driveCodeRows, static_cast<int>(codes.size()) + 1);
    if (rows != cells.rowCount()) {
        // Every code gets its row; the headings are written again after the resize.
        std::vector<QString> headings;
        for (int c = 0; c < columns; ++c)
            headings.push_back(cells.cell(0, c));
        cells.setSize(rows, columns);
        for (int c = 0; c < columns; ++c)
            cells.setCell(0, c, headings[static_cast<std::size_t>(c)]);
    }
    // Every body row is rewritten, and cells with no code are set to an empty string, so a longer
    // list from the previous indicator leaves nothing behind.
    for (int r = 1; r < rows; ++r) {
        const auto at = static_cast<std::size_t>(r - 1);
        for (int c = 0; c < columns; ++c)
            cells.setCell(r, c,
                          at < codes.size() && static_cast<std::size_t>(c) < codes[at].size()
                              ? latin1(codes[at][static_cast<std::size_t>(c)])
                              : QString());
    }
    // Widening never narrows a column, so widths grown for an earlier indicator remain.
    widenToContents(StringGridAspectDriveCode);
}

const ConfigurationManager &TFormViewConfig::catalogue() const
{
    // The program's catalogue is asked for at each use: a reload or reset replaces the instance.
    return m_catalogue ? *m_catalogue : *ConfigurationManager::getInstance();
}

void TFormViewConfig::showPicture(QLabel *image, const std::string &fileName)
{
    // A picture that is never read stays null, and the label is then cleared.
    QImage picture;
    // Only a file of the pictures' own folder.
    if (!fileName.empty() && isPlainFileName(fileName))
        readPictureFile(platform::programPath(pictureFolder + fileName), picture);
    // A picture larger than its fixed square is shown whole, scaled down to it.
    const QSize room = image->maximumSize();
    // Only larger pictures are scaled, keeping their proportions. For example, 242 by 100 in a 121
    // square becomes 121 by 50; smaller pictures are never enlarged.
    if (!picture.isNull() && (picture.width() > room.width() || picture.height() > room.height()))
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void TFormViewConfig::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the dialog here and is not passed on to QDialog.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
