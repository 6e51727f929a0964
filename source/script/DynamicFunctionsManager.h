#pragma once
#include "core/base/Singleton.h"
#include "script/DynamicFunction.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The functions of the loaded diagnostics (.dpk) or test (.tpk) package, one list per package
// type, in the order the package lists them. The main window asks, for the sign-type category of
// the device on display, how many functions there are, their names and their scripts.
// Every operation holds the manager's lock.
class DynamicFunctionsManager : public Singleton<DynamicFunctionsManager> {
public:
    // A value of a package file counts up to this many characters.
    static constexpr std::size_t valueBufferLength = 256;
    // The package types, in the order of the lists.
    static constexpr std::array<const char *, 7> typeNames = {"EMI", "EMS",     "VMS", "MS3",
                                                              "MS4", "EMI94XX", "UNI"};

    virtual ~DynamicFunctionsManager();

    // Replaces the loaded functions by those of the package file: sections Function0, Function1 ...
    // up to the first one without a Name, Script or Type. True when Function0 was complete.
    bool loadPackage(const std::string &path);
    // Why the last package file could not be read (not a regular file, far too large), naming
    // it; empty when it was read or does not exist.
    std::string getLoadError() const;
    // Appends the function to the list of its type (any letter case); a function of another type,
    // or whose script would name a file outside its folder, is dropped.
    void addFunction(const std::string &name, const std::string &script, const std::string &type);
    void clear();

    // By sign-type category: 0 EMI, 1 EMS, 2 MS3, 3 MS4, 5 VMS, 6 EMI94xx; any other the UNI list.
    int getFunctionCount(int category) const;
    // The index-th function of the category's list; the empty text for an index outside it.
    std::string getFunctionName(int category, int index) const;
    std::string getFunctionScript(int category, int index) const;

private:
    friend class Singleton<DynamicFunctionsManager>;
    DynamicFunctionsManager() = default;

    const DynamicFunction *function(int category, int index) const;

    std::array<std::vector<std::unique_ptr<DynamicFunction>>, typeNames.size()> m_functions;
    std::string m_loadError;
};
