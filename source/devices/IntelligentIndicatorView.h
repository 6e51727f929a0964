#pragma once
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/IntelligentIndicator.h"
#include "core/threads/Lock.h"
#include "devices/IntelligentIndicatorModel.h"

#include <cstdint>
#include <string>

// The locked accessors of an intelligent indicator's aspect model, as the status window and the
// aspect selection dialogs read them: the same for the EMI94xx and for the EMI part of the Int
// kinds. Device gives (to this class, a friend) indicatorModel(), indicatorLock(),
// isIndicatorExpired() (read under the lock) and indicatorMnemonic(), the type whose default
// count-down delay applies.
template <class Device> class IntelligentIndicatorView {
public:
    // Seconds per count-down step of the indicator's type; 0 for a type the catalogue does not know.
    int getCountDownDelay() const
    {
        const std::string mnemonic = read([](const Device &d) { return d.indicatorMnemonic(); });
        const auto type = ConfigurationManager::getInstance()->findIntelligentIndicator(mnemonic);
        return type != nullptr ? type->getDefaultCountDownDelay() : 0;
    }
    // The count-down timer belongs to the status window, which alone uses it: no lock.
    void setCountDownTimeout(uint32_t ms) { timer().setDuration(ms); }
    void startCountDownTimer() { timer().start(); }
    void stopCountDownTimer() { timer().stop(); }
    bool isCountDownTimerRunning() const { return self().indicatorModel().countDownTimerIsRunning(); }
    bool hasCountDownTimerExpired() const { return self().indicatorModel().countDownTimerHasExpired(); }

    uint8_t getSetAspectCode() const
    {
        return model([](auto &m) { return m.getEffectiveSetSac(); });
    }
    std::string getSetAspect() const
    {
        return model([](auto &m) { return m.getAspectName(m.getEffectiveSetSac()); });
    }
    std::string getSetAspectText() const
    {
        return model([](auto &m) { return m.getAspectText(m.getEffectiveSetSac()); });
    }
    // The code stored when the last SET was acknowledged (1 at creation): where a count-down starts.
    uint8_t getAcknowledgedSetAspectCode() const
    {
        return model([](auto &m) { return m.getAcknowledgedSetSac(); });
    }
    std::string getAcknowledgedSetAspect() const
    {
        return model([](auto &m) { return m.getAspectName(m.getAcknowledgedSetSac()); });
    }
    std::string getAspectName(int sac) const
    {
        return model([sac](auto &m) { return m.getAspectName(sac); });
    }
    uint8_t getStatusAspectCode() const { return status().sac; }
    std::string getStatusAspect() const
    {
        return model([](auto &m) { return m.getAspectName(m.getStatus().sac); });
    }
    std::string getStatusAspectText() const
    {
        return model([](auto &m) { return m.getAspectText(m.getStatus().sac); });
    }
    bool isAspectNotAsSet() const
    {
        return read(
            [](const Device &d) { return d.indicatorModel().isAspectNotAsSet(d.isIndicatorExpired()); });
    }
    bool isReNotTimedOut() const
    {
        return read(
            [](const Device &d) { return d.indicatorModel().isReNotTimedOut(d.isIndicatorExpired()); });
    }
    bool isNotSetCorrectly() const { return status().notSetCorrectly; }
    bool isFaulty() const { return status().faulty; }
    bool isStatusBright() const { return status().bright; }
    bool isRedFailure() const { return status().redFailure; }
    bool isAmberFailure() const { return status().amberFailure; }
    bool isFlasherSyncFailure() const { return status().flasherSyncFailure; }
    bool isHeaterFailure() const { return status().heaterFailure; }
    int getAspectSetResult(int sac) const
    {
        return model([sac](auto &m) { return m.getSetResult(static_cast<uint8_t>(sac)); });
    }
    int getAspectTestResult(int sac) const
    {
        return model([sac](auto &m) { return m.getTestResultOf(static_cast<uint8_t>(sac)); });
    }
    uint8_t getTestAspectCode() const
    {
        return model([](auto &m) { return m.getTestSac(); });
    }
    std::string getTestAspect() const
    {
        return model([](auto &m) { return m.getTestAspect(); });
    }
    bool isTestResultPassed() const
    {
        return model([](auto &m) { return m.getTestResult().passed; });
    }
    bool isTestAspectMismatch() const
    {
        return read(
            [](const Device &d) { return d.indicatorModel().isTestAspectMismatch(d.isIndicatorExpired()); });
    }

protected:
    ~IntelligentIndicatorView() = default;

private:
    const Device &self() const { return static_cast<const Device &>(*this); }
    Timeout &timer() { return static_cast<Device &>(*this).indicatorModel().countDownTimer(); }

    template <class Read> auto read(Read reader) const
    {
        Lock lock(self().indicatorLock());
        return reader(self());
    }
    template <class Read> auto model(Read reader) const
    {
        return read([&reader](const Device &d) { return reader(d.indicatorModel()); });
    }
    IntelligentIndicatorModel::Status status() const
    {
        return model([](auto &m) { return m.getStatus(); });
    }
};
