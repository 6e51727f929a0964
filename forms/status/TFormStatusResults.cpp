// The status window's set and test result grids, rebuilt from the catalogue and the device's
// result states on every refresh.
#include "core/catalogue/Aspect.h"
#include "core/catalogue/AspectDriveCode.h"
#include "core/catalogue/AspectLanCombination.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MatrixIndicator.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMS.h"
#include "forms/status/TFormStatus.h"
#include "widgets/StringGrid.h"

using namespace statusTables;

namespace {

// Aspects with this mnemonic get no row in a matrix grid; amber lanterns get a row of their own
// when the indicator has them.
constexpr const char *excludedAspect = "AMB";
// Each lantern row caption is also the key passed to the result callbacks, leading space included.
// One space of indent puts these rows before the two-space aspect rows.
constexpr const char *amberRow = " Amber Lanterns";
constexpr const char *redRow = " Red Lanterns";
constexpr const char *heaterRow = "  Heater & Lanterns";
// The first argument of a matrix setResult call; every matrix row asks for dim first, then bright.
constexpr int dim = 0;
constexpr int bright = 1;
// The key under which combinationGrid asks testResult for the heater row.
constexpr int heaterCode = 0;

// How a picture reads in the cell's text, beside the index the window keeps.
const char *const pictureMarks[] = {"-", "\u2714", "\u2718", "\u2026"};

// Each picture must index the four-entry mark table; for example, {0, 1} gives the first two marks
// joined by one space.
QString marks(const std::vector<int> &pictures)
{
    QStringList parts;
    for (int picture : pictures)
        parts << QString::fromUtf8(pictureMarks[picture]);
    return parts.join(QLatin1Char(' '));
}

// Every cell is blanked after the resize, so nothing from the last refresh is left. Row 0 holds
// the headers in columns 1 and 2, and column 0 stays empty; a null second header suits two-column
// grids.
void clearGrid(StringGridModel &cells, int rows, int columns, const char *first, const char *second)
{
    cells.setSize(rows, columns);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            cells.setCell(row, column, QString());
    cells.setCell(0, 1, QString::fromLatin1(first));
    if (second)
        cells.setCell(0, 2, QString::fromLatin1(second));
}

} // namespace

// The cell text and the stored indices are written together, so m_pictures always matches what the
// cell shows. Callers clear the grid's map before a rebuild so entries for old rows do not remain.
void TFormStatus::setPictures(const char *gridName, int row, int column, std::vector<int> shown)
{
    grid(gridName)->cells().setCell(row, column, marks(shown));
    m_pictures[gridName][{row, column}] = std::move(shown);
}

// Decides whether a device's results belong to the device this window shows; a null device never
// does.
bool TFormStatus::resultOnDisplay(const DynamicSign *device) const
{
    if (!device)
        return false;
    // An IP device has no serial address: each view compares only its own key.
    const auto *twoPart = dynamic_cast<const TwoPartDynamicSign *>(device);
    // In the IP view a two-part device also matches on its EMI name.
    if (m_view.ip)
        return device->getName() == m_name || (twoPart && twoPart->getEmiName() == m_name);
    if (device->getAddress() == 0) // an IP device: no serial address to compare
        return false;
    // In the serial view a device matches on its own address, and an MS3 or MS4 device also on its
    // EMI part's address.
    if (device->getAddress() == m_address)
        return true;
    if (auto *ms3 = dynamic_cast<const DynamicMS3 *>(device))
        return ms3->getEmiAddress() == m_address;
    if (auto *ms4 = dynamic_cast<const DynamicMS4 *>(device))
        return ms4->getEmiAddress() == m_address;
    return false;
}

void TFormStatus::matrixIndicatorGrid(const char *gridName, const std::string &mnemonic,
                                      const std::function<int(int, const std::string &)> &setResult,
                                      const std::function<int(const std::string &)> &testResult)
{
    m_pictures[gridName].clear();
    StringGridModel &cells = grid(gridName)->cells();
    // The grid always has emiGridDataRows data rows, however many get filled; unused rows stay
    // blank.
    clearGrid(cells, emiGridDataRows + 1, 3, " SET RESULT (D/B)", " TEST RESULT");
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    auto indicator = catalogue->findMatrixIndicator(mnemonic);
    // An unknown mnemonic leaves only the header row.
    if (!indicator)
        return;
    int row = 1;
    auto addRow = [&](const std::string &name, const std::string &key) {
        // Rows past emiGridDataRows are not shown.
        if (row > emiGridDataRows)
            return;
        cells.setCell(row, 0, QString::fromStdString(name));
        // Column 1 holds two pictures, dim then bright, as the "(D/B)" header says.
        setPictures(gridName, row, 1,
                    {resultPicture(setResult(dim, key)), resultPicture(setResult(bright, key))});
        setPictures(gridName, row, 2, {resultPicture(testResult(key))});
        ++row;
    };
    // Goes through every drive code in the catalogue and keeps those that belong to this
    // indicator.
    for (int i = 0; i < catalogue->getAspectDriveCodeCount(); ++i) {
        auto driveCode = catalogue->getAspectDriveCode(i);
        if (!driveCode || driveCode->getIndicatorId() != indicator->getId())
            continue;
        auto aspect = catalogue->getIndicatorAspect(indicator->getId(), driveCode->getAspectId());
        if (!aspect || aspect->getMnemonic() == excludedAspect)
            continue;
        // The label is indented by two spaces, while the lookup key is the bare mnemonic.
        addRow("  " + aspect->getMnemonic(), aspect->getMnemonic());
    }
    // Lantern rows follow the aspect rows and count toward the same row limit.
    if (indicator->hasAmberLanterns())
        addRow(amberRow, amberRow);
    if (indicator->hasRedLanterns())
        addRow(redRow, redRow);
}

void TFormStatus::combinationGrid(const char *gridName, const std::string &mnemonic, const char *heaterTabs,
                                  const std::function<std::string(int)> &aspectName,
                                  const std::function<int(int)> &setResult,
                                  const std::function<int(int)> &testResult)
{
    m_pictures[gridName].clear();
    StringGridModel &cells = grid(gridName)->cells();
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const int combinations = catalogue->getAspectLanCombinationCount();
    // The first resize keeps at least one row, so the header shows even with no combinations.
    clearGrid(cells, std::max(combinations, 1), 3, " SET RESULT", " TEST RESULT");
    // A mnemonic of "0" or one that names no intelligent indicator leaves only the header.
    if (mnemonic == "0" || !catalogue->findIntelligentIndicator(mnemonic))
        return;
    // One header row, one row per combination and a heater row; for example, 5 combinations give
    // rows 1–5 and a heater row at 6, 7 rows in all.
    clearGrid(cells, combinations + 2, 3, " SET RESULT", " TEST RESULT");
    for (int i = 0; i < combinations; ++i) {
        auto combination = catalogue->getAspectLanCombination(i);
        // A missing combination leaves its row blank, so each row stays at catalogue index plus
        // one.
        if (!combination)
            continue;
        const int code = combination->getCode();
        cells.setCell(i + 1, 0, QString::fromStdString("  " + aspectName(code)));
        setPictures(gridName, i + 1, 1, {resultPicture(setResult(code))});
        setPictures(gridName, i + 1, 2, {resultPicture(testResult(code))});
    }
    const int heater = combinations + 1;
    cells.setCell(heater, 0, QString::fromLatin1(heaterRow));
    // The heater has no set result; the tab prefix pads the text, two tabs for two-part devices
    // and one for EMI94xx.
    cells.setCell(heater, 1, QString::fromLatin1(heaterTabs) + QStringLiteral("N/A"));
    setPictures(gridName, heater, 2, {resultPicture(testResult(heaterCode))});
}

void TFormStatus::testStageGrid(const char *gridName, int currentStage,
                                const std::function<int(const std::string &)> &result,
                                const std::function<std::string(const std::string &)> &failures)
{
    m_pictures[gridName].clear();
    // m_test2Stages only grows and is shared by every stage grid, so once a higher stage has been
    // seen, a later lower one still shows its rows. twoPartResults passes 0, which never raises
    // it.
    m_test2Stages = std::max(m_test2Stages, currentStage);
    const std::vector<std::string> rows = testStageRows(m_test2Stages);
    StringGridModel &cells = grid(gridName)->cells();
    clearGrid(cells, static_cast<int>(rows.size()) + 1, 3, " TEST RESULT", " RESULT FAILURE");
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        cells.setCell(row, 0, QString::fromStdString(rows[i]));
        setPictures(gridName, row, 1, {resultPicture(result(rows[i]))});
        // The failure column is plain text, so it has no entry in m_pictures.
        cells.setCell(row, 2, QString::fromStdString(failures(rows[i])));
    }
}

void TFormStatus::UpdateEmiResults(const DynamicEMI *device)
{
    if (!resultOnDisplay(device))
        return;
    matrixIndicatorGrid(
        "AdvStringGridEMITestResults", device->getMnemonic(),
        [device](int dimBright, const std::string &key) {
            return device->getAspectSetResult(dimBright, key);
        },
        [device](const std::string &key) { return device->getAspectTestResult(key); });
}

void TFormStatus::UpdateEmsResults(const DynamicEMS *device)
{
    if (!resultOnDisplay(device))
        return;
    testStageGrid(
        "AdvStringGridEMSTest", device->getTest2Stage(),
        [device](const std::string &stage) { return device->getTestResult(stage); },
        [device](const std::string &stage) { return device->getTestResultFailures(stage); });
}

void TFormStatus::UpdateVmsResults(const DynamicVMS *device)
{
    if (!resultOnDisplay(device))
        return;
    const char *gridName = "AdvStringGridSetFaceResults";
    m_pictures[gridName].clear();
    StringGridModel &cells = grid(gridName)->cells();
    // A two-column grid with no test header.
    clearGrid(cells, faceCount + 2, 2, " SET RESULT", nullptr);
    // Reading a face the device has not seen adds it to its table, hence the non-const call.
    auto *vms = const_cast<DynamicVMS *>(device);
    // Row i shows the face that DynamicVMS::faceText(i) names.
    const std::vector<std::string> rows = faceRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        cells.setCell(row, 0, QString::fromStdString(rows[i]));
        setPictures(gridName, row, 1,
                    {resultPicture(vms->getFaceResult(DynamicVMS::faceText(static_cast<int>(i))))});
    }
}

// Shared by the four MS wrappers. The stage grid always starts from stage 0, and the aspect grid
// takes the mnemonic from indicatorMnemonic rather than from the device itself.
template <class Device>
void TFormStatus::twoPartResults(const Device *device, const char *stageGrid, const char *aspectGrid)
{
    if (!resultOnDisplay(device))
        return;
    testStageGrid(
        stageGrid, 0, [device](const std::string &stage) { return device->getTestResult(stage); },
        [device](const std::string &stage) { return device->getTestResultFailures(stage); });
    // At compile time, a device whose getAspectSetResult takes one int gets the combination grid;
    // any other gets the dim/bright matrix grid.
    if constexpr (requires { device->getAspectSetResult(0); })
        combinationGrid(
            aspectGrid, indicatorMnemonic(device), "\t\t",
            [device](int code) { return device->getAspectName(code); },
            [device](int code) { return device->getAspectSetResult(code); },
            [device](int code) { return device->getAspectTestResult(code); });
    else
        matrixIndicatorGrid(
            aspectGrid, indicatorMnemonic(device),
            [device](int dimBright, const std::string &key) {
                return device->getAspectSetResult(dimBright, key);
            },
            [device](const std::string &key) { return device->getAspectTestResult(key); });
}

// Each wrapper only names its pair of grids; which aspect layout it gets follows from its device
// class's getAspectSetResult signature.
void TFormStatus::UpdateMs3Results(const DynamicMS3Normal *device)
{
    twoPartResults(device, "AdvStringGridMS3Test", "AdvStringGridMS3SetTest");
}

void TFormStatus::UpdateMs4Results(const DynamicMS4Normal *device)
{
    twoPartResults(device, "AdvStringGridMS4Test", "AdvStringGridMS4SetTest");
}

void TFormStatus::UpdateMs3IntResults(const DynamicMS3Int *device)
{
    twoPartResults(device, "AdvStringGridMS3IntTest", "AdvStringGridMS3IntSetTest");
}

void TFormStatus::UpdateMs4IntResults(const DynamicMS4Int *device)
{
    twoPartResults(device, "AdvStringGridMS4IntTest", "AdvStringGridMS4IntSetTest");
}
// EMI94xx gets only a combination grid, with a single-tab heater prefix and no stage grid.
void TFormStatus::UpdateEmi94xxResults(const DynamicEMI94xx *device)
{
    if (!resultOnDisplay(device))
        return;
    combinationGrid(
        "AdvStringGridEMI94xxSetTestResults", device->getMnemonic(), "\t",
        [device](int code) { return device->getAspectName(code); },
        [device](int code) { return device->getAspectSetResult(code); },
        [device](int code) { return device->getAspectTestResult(code); });
}
