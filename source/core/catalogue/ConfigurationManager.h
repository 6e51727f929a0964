#pragma once
#include "core/base/Singleton.h"
#include "core/catalogue/Aspect.h"
#include "core/catalogue/AspectDriveCode.h"
#include "core/catalogue/AspectLanCombination.h"
#include "core/catalogue/IntelligentIndicator.h"
#include "core/catalogue/MS3Sign.h"
#include "core/catalogue/MS4Sign.h"
#include "core/catalogue/MatrixIndicator.h"
#include "core/catalogue/MessageSign.h"
#include "core/catalogue/Pictogram.h"
#include "core/catalogue/SignFamily.h"
#include "core/catalogue/StandardAspectCode.h"
#include "core/catalogue/VariMessageSign.h"
#include "core/threads/CriticalSection.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CsvParser;

// The process-wide sign-type catalogue. It holds the tester catalogue, read from quarnel.csv at
// start-up, and the site catalogue that the site data loaders fill for LCC work; a selector
// decides which of the two the matrix-indicator, message-sign, VMS and drive-code operations see.
//
// Driver, IP, replay and script threads read the catalogue while the GUI thread loads, fills and
// clears it. Every change therefore builds a new set of lists and swaps it in whole; a lookup
// works on the set that was current when it began. Records are handed out as shared pointers, so
// a record stays valid for as long as its caller holds it, across any reload or clear.
class ConfigurationManager : public Singleton<ConfigurationManager> {
public:
    virtual ~ConfigurationManager();
    ConfigurationManager(const ConfigurationManager &) = delete;
    ConfigurationManager &operator=(const ConfigurationManager &) = delete;

    // The error text keeps this many messages and then only counts; a message quotes at most this
    // many characters of a bad token.
    static constexpr int maxCollectedMessages = 1000;
    static constexpr std::size_t maxQuotedToken = 80;

    // Reads the whole file into the tester catalogue (the site catalogue is emptied). True when
    // every line was accepted; otherwise getErrorText() holds one message per failed line (the
    // first maxCollectedMessages of them, then a count of the rest). Every accepted line makes its
    // record also when other lines fail.
    bool load(const std::string &fileName);
    // The messages of the last load, each followed by a line feed.
    std::string getErrorText() const;
    // Why the last load did not open its file (a FIFO, a device, a file too large), naming the
    // file; empty when it opened it or found no file there.
    std::string getOpenError() const;
    // Empties every list of both catalogues.
    void clear();
    // Empties the site lists of matrix indicators, message signs, VMS types and drive codes.
    void clearSiteCatalogue();

    // The whole catalogue as it stands, for restoreSnapshot to put back: a site load that fails
    // takes back the sign types it added.
private:
    struct Lists;

public:
    class Snapshot {
    private:
        friend class ConfigurationManager;
        std::shared_ptr<const Lists> m_lists;
    };
    Snapshot takeSnapshot() const;
    void restoreSnapshot(const Snapshot &snapshot);

    // True (the state after construction) selects the tester catalogue, false the site catalogue.
    void setTesterCatalogueSelected(bool tester);
    bool isTesterCatalogueSelected() const;

    // Per kind: count, record by index (null outside the list), record by name (null when
    // absent), add (to the selected list; a null record is ignored; the record keeps the id its
    // creator gave it) and clear (the tester list, or the only list, of that kind).
    int getMatrixIndicatorCount() const;
    std::shared_ptr<MatrixIndicator> getMatrixIndicator(int index) const;
    std::shared_ptr<MatrixIndicator> findMatrixIndicator(const std::string &mnemonic) const; // exact
    void addMatrixIndicator(std::shared_ptr<MatrixIndicator> record);
    void clearMatrixIndicators();

    int getMessageSignCount() const;
    std::shared_ptr<MessageSign> getMessageSign(int index) const;
    std::shared_ptr<MessageSign> findMessageSign(const std::string &mnemonic) const; // ignoring case
    void addMessageSign(std::shared_ptr<MessageSign> record);
    void clearMessageSigns();

    int getVariMessageSignCount() const;
    std::shared_ptr<VariMessageSign> getVariMessageSign(int index) const;
    std::shared_ptr<VariMessageSign> findVariMessageSign(const std::string &mnemonic) const; // ignoring case
    void addVariMessageSign(std::shared_ptr<VariMessageSign> record);
    void clearVariMessageSigns();

    int getMS3SignCount() const;
    std::shared_ptr<MS3Sign> getMS3Sign(int index) const;
    std::shared_ptr<MS3Sign> findMS3Sign(const std::string &mnemonic) const; // ignoring case
    void clearMS3Signs();

    int getMS4SignCount() const;
    std::shared_ptr<MS4Sign> getMS4Sign(int index) const;
    std::shared_ptr<MS4Sign> findMS4Sign(const std::string &mnemonic) const; // ignoring case
    void clearMS4Signs();

    int getIntelligentIndicatorCount() const;
    std::shared_ptr<IntelligentIndicator> getIntelligentIndicator(int index) const;
    std::shared_ptr<IntelligentIndicator>
    findIntelligentIndicator(const std::string &mnemonic) const; // exact
    void clearIntelligentIndicators();

    int getStandardAspectCodeCount() const;
    std::shared_ptr<StandardAspectCode> getStandardAspectCode(int index) const;
    std::shared_ptr<StandardAspectCode> findStandardAspectCode(const std::string &mnemonic) const; // exact
    std::shared_ptr<StandardAspectCode> findStandardAspectCodeByCode(int code) const;
    void clearStandardAspectCodes();

    int getAspectCount() const;
    std::shared_ptr<Aspect> getAspect(int index) const;
    std::shared_ptr<Aspect> findAspect(const std::string &mnemonic) const; // exact
    void clearAspects();

    int getAspectLanCombinationCount() const;
    std::shared_ptr<AspectLanCombination> getAspectLanCombination(int index) const;
    std::shared_ptr<AspectLanCombination>
    findAspectLanCombination(const std::string &mnemonic) const; // exact
    std::shared_ptr<AspectLanCombination> findAspectLanCombinationByCode(int aspectCode) const;
    void clearAspectLanCombinations();

    int getAspectDriveCodeCount() const;
    std::shared_ptr<AspectDriveCode> getAspectDriveCode(int index) const;
    void addAspectDriveCode(std::shared_ptr<AspectDriveCode> record);
    void clearAspectDriveCodes();
    std::shared_ptr<AspectDriveCode> findAspectDriveCode(int indicatorId, int aspectId) const;
    std::shared_ptr<AspectDriveCode> findAspectDriveCodeByCode(int indicatorId, int driveCode) const;

    int getPictogramCount() const;
    std::shared_ptr<Pictogram> getPictogram(int index) const;
    std::shared_ptr<Pictogram> findPictogram(const std::string &text) const; // ignoring case
    std::shared_ptr<Pictogram> findPictogramByCode(int code) const;
    void clearPictograms();

    // The aspect at position aspectId of the aspect list, when the indicator type has a drive
    // code for it; else null.
    std::shared_ptr<Aspect> getIndicatorAspect(int indicatorId, int aspectId) const;
    // The aspect that the drive code selects on the indicator type, or null.
    std::shared_ptr<Aspect> getAspectByDriveCode(int indicatorId, int driveCode) const;
    // The catalogue id of the sign type of that name (matrix indicators, message signs, VMS
    // types, MS3 types, MS4 types, intelligent indicators, in that order); -1 when none.
    int getSignTypeId(const std::string &mnemonic) const;
    SignFamily getSignFamily(const std::string &mnemonic) const;

private:
    friend class Singleton<ConfigurationManager>;
    template <class T> using List = std::vector<std::shared_ptr<T>>;

    // One complete state of both catalogues. Once published it is never changed.
    struct Lists {
        List<MatrixIndicator> matrixIndicators;
        List<MessageSign> messageSigns;
        List<VariMessageSign> variMessageSigns;
        List<MS3Sign> ms3Signs;
        List<MS4Sign> ms4Signs;
        List<IntelligentIndicator> intelligentIndicators;
        List<StandardAspectCode> standardAspectCodes;
        List<Aspect> aspects;
        List<AspectLanCombination> aspectLanCombinations;
        List<AspectDriveCode> aspectDriveCodes;
        List<Pictogram> pictograms;
        List<MatrixIndicator> siteMatrixIndicators;
        List<MessageSign> siteMessageSigns;
        List<VariMessageSign> siteVariMessageSigns;
        List<AspectDriveCode> siteAspectDriveCodes;
    };

    enum class NameMatch { exact, ignoringCase };

    // Where the records of one kind stand, and how their names compare. The kinds that the site
    // catalogue lacks name their tester list as the site list too.
    template <class T> struct Kind {
        List<T> Lists::*tester;
        List<T> Lists::*site;
        NameMatch names;

        // The kind's list in the tester or the site catalogue of `lists`.
        template <class L> auto &in(L &lists, bool testerSelected = true) const
        {
            return lists.*(testerSelected ? tester : site);
        }
        // The first record of that name in the selected list, or null.
        std::shared_ptr<T> named(const Lists &lists, const std::string &name,
                                 bool testerSelected = true) const;
    };
    static constexpr Kind<MatrixIndicator> matrixIndicatorKind{
        &Lists::matrixIndicators, &Lists::siteMatrixIndicators, NameMatch::exact};
    static constexpr Kind<MessageSign> messageSignKind{&Lists::messageSigns, &Lists::siteMessageSigns,
                                                       NameMatch::ignoringCase};
    static constexpr Kind<VariMessageSign> variMessageSignKind{
        &Lists::variMessageSigns, &Lists::siteVariMessageSigns, NameMatch::ignoringCase};
    static constexpr Kind<MS3Sign> ms3SignKind{&Lists::ms3Signs, &Lists::ms3Signs, NameMatch::ignoringCase};
    static constexpr Kind<MS4Sign> ms4SignKind{&Lists::ms4Signs, &Lists::ms4Signs, NameMatch::ignoringCase};
    static constexpr Kind<IntelligentIndicator> intelligentIndicatorKind{
        &Lists::intelligentIndicators, &Lists::intelligentIndicators, NameMatch::exact};
    static constexpr Kind<StandardAspectCode> standardAspectCodeKind{
        &Lists::standardAspectCodes, &Lists::standardAspectCodes, NameMatch::exact};
    static constexpr Kind<Aspect> aspectKind{&Lists::aspects, &Lists::aspects, NameMatch::exact};
    static constexpr Kind<AspectLanCombination> aspectLanCombinationKind{
        &Lists::aspectLanCombinations, &Lists::aspectLanCombinations, NameMatch::exact};
    // Drive codes have no name.
    static constexpr Kind<AspectDriveCode> aspectDriveCodeKind{
        &Lists::aspectDriveCodes, &Lists::siteAspectDriveCodes, NameMatch::exact};
    // A pictogram's name is its text.
    static constexpr Kind<Pictogram> pictogramKind{&Lists::pictograms, &Lists::pictograms,
                                                   NameMatch::ignoringCase};

    // The catalogue id and family of one sign type.
    struct SignTypeMatch {
        SignFamily family;
        int id;
    };

    // The fields of one catalogue line after its keyword.
    class LineReader;
    using Fields = std::vector<std::string>;

    ConfigurationManager();

    std::shared_ptr<const Lists> snapshot() const;
    // Copies the current lists, lets `change` alter the copy and publishes it.
    template <class Change> void modify(Change change);

    // The operations that every kind has. Each takes the current lists once and the selector
    // once, so it answers from one consistent state even while another thread changes the
    // catalogue.
    template <class T> int count(Kind<T> kind) const;
    template <class T> std::shared_ptr<T> recordAt(Kind<T> kind, int index) const;
    template <class T, class Match> std::shared_ptr<T> findFirst(Kind<T> kind, Match match) const;
    template <class T> std::shared_ptr<T> findNamed(Kind<T> kind, const std::string &name) const;
    template <class T> void add(Kind<T> kind, std::shared_ptr<T> record);
    template <class T> void clearTesterList(Kind<T> kind);
    // The sign type of that name, searched in the order that getSignTypeId gives.
    SignTypeMatch findSignType(const std::string &mnemonic) const;

    void parseLine(const std::string &keyword, LineReader &line, Lists &lists);
    void parseMatrixIndicator(const Fields &f, Lists &lists);
    void parseMessageSign(const Fields &f, Lists &lists);
    void parseVariMessageSign(const Fields &f, Lists &lists);
    void parseMS3Sign(const Fields &f, Lists &lists);
    void parseMS4Sign(const Fields &f, Lists &lists);
    void parseIntelligentIndicator(const Fields &f, Lists &lists);
    void parseStandardAspectCode(const Fields &f, Lists &lists);
    void parseAspect(const Fields &f, Lists &lists);
    void parseAspectLanCombination(const Fields &f, Lists &lists);
    void parseAspectDriveCode(const Fields &f, Lists &lists);
    void parsePictogram(const Fields &f, Lists &lists);
    // The checks that MS3 and intelligent-indicator lines make against the sign types before them.
    void checkNameAgainstEarlierSignTypes(const std::string &name, const Lists &lists) const;
    // Converts the fields present as `types` says ('t' text, 'i' integer, 'b' Boolean), raising
    // the first failure; then raises a missing-fields message for `definition` when fewer than
    // `required` fields were read.
    void checkFields(const Fields &fields, const char *types, size_t required, const char *definition) const;
    [[noreturn]] void fail(const char *format, const std::string &name) const;
    [[noreturn]] void failAtLine(const char *format) const;
    bool parseBoolean(const std::string &text) const;
    int parseInteger(const std::string &text) const;

    // Serialises the writers (load, add, clear), so that no change is lost between copy and swap.
    mutable CriticalSection m_writeLock;
    // Guards m_lists, m_errorText and m_openError; held only to copy or swap them.
    mutable CriticalSection m_lock;
    std::shared_ptr<const Lists> m_lists;
    std::string m_errorText;
    std::string m_openError;
    // Load state, touched only under m_writeLock.
    int m_nextId = 0;
    int m_lineNumber = 0;
    std::atomic<bool> m_useTesterCatalogue{true};
};
