/*
 * Reads a package file into seven lists of functions, one per type name, and answers the main
 * window's questions by sign-type category. loadPackage clears the lists, then reads sections
 * Function0, Function1 and so on, passing each complete one to addFunction, which upper-cases the
 * type, checks the script name and appends to the list whose name matches. Queries map a category
 * to its list through listOf. loadPackage holds the shared lock while calling clear and
 * addFunction, which take it again, so the lock must allow re-entry by the same thread.
 */
#include "script/DynamicFunctionsManager.h"

#include "core/threads/CriticalSection.h"
#include "core/threads/Lock.h"
#include "platform/IniFile.h"
#include "script/PlainFileName.h"

#include <algorithm>
#include <cctype>

namespace {

// One lock for the process, built on first use.
CriticalSection &managerLock()
{
    static CriticalSection lock;
    return lock;
}

// Indices of m_functions, in the same order as typeNames.
enum List : std::size_t { EmiList, EmsList, VmsList, Ms3List, Ms4List, Emi94xxList, UniList };

// The list of a sign-type category of the catalogue.
std::size_t listOf(int category)
{
    // The category numbers do not follow the list order: category 2 is Ms3List (3), and 4, 7 or
    // any negative value falls to UniList.
    switch (category) {
    case 0:
        return EmiList;
    case 1:
        return EmsList;
    case 2:
        return Ms3List;
    case 3:
        return Ms4List;
    case 5:
        return VmsList;
    case 6:
        return Emi94xxList;
    default:
        return UniList;
    }
}

} // namespace

DynamicFunctionsManager::~DynamicFunctionsManager() = default;

bool DynamicFunctionsManager::loadPackage(const std::string &path)
{
    Lock lock(managerLock());
    clear();
    const platform::IniFile package(path);
    m_loadError = package.error();
    int n = 0;
    for (;; ++n) {
        const std::string section = "Function" + std::to_string(n);
        const std::string name = package.readString(section, "Name", "", valueBufferLength);
        const std::string script = package.readString(section, "Script", "", valueBufferLength);
        const std::string type = package.readString(section, "Type", "", valueBufferLength);
        // Any missing key ends the scan: with Function0 and Function1 complete and Function2
        // lacking Type, two sections are read and later ones ignored.
        if (name.empty() || script.empty() || type.empty())
            break;
        addFunction(name, script, type);
    }
    // n counts complete sections, including those addFunction dropped, so the result is true even
    // when none was kept.
    return n > 0;
}

std::string DynamicFunctionsManager::getLoadError() const
{
    Lock lock(managerLock());
    return m_loadError;
}

void DynamicFunctionsManager::addFunction(const std::string &name, const std::string &script,
                                          const std::string &type)
{
    Lock lock(managerLock());
    std::string upper = type;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // The main window runs the script from the Data folder: a package cannot make it run another.
    if (!isPlainFileName(script))
        return;
    // A type matching no name leaves the loop without adding anything.
    for (std::size_t list = 0; list < typeNames.size(); ++list)
        if (upper == typeNames[list]) {
            m_functions[list].push_back(std::make_unique<DynamicFunction>(name, script));
            return;
        }
}

void DynamicFunctionsManager::clear()
{
    Lock lock(managerLock());
    for (auto &list : m_functions)
        list.clear();
}

int DynamicFunctionsManager::getFunctionCount(int category) const
{
    Lock lock(managerLock());
    return static_cast<int>(m_functions[listOf(category)].size());
}

const DynamicFunction *DynamicFunctionsManager::function(int category, int index) const
{
    // Takes no lock itself; each caller already holds it.
    const auto &list = m_functions[listOf(category)];
    // A negative index, like one past the end, gives null.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

std::string DynamicFunctionsManager::getFunctionName(int category, int index) const
{
    Lock lock(managerLock());
    const DynamicFunction *found = function(category, index);
    return found ? found->getName() : std::string();
}

std::string DynamicFunctionsManager::getFunctionScript(int category, int index) const
{
    Lock lock(managerLock());
    const DynamicFunction *found = function(category, index);
    return found ? found->getScript() : std::string();
}
