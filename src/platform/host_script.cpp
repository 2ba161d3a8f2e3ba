/*
 * Plays a test's list of steps into the running door, at most one step a call, and records what
 * the test looks at afterwards. Loading a script starts its clock; each delivery restarts it, so
 * delays count from the moment the step before was really handed in. All of it shares one state,
 * which a reset replaces whole.
 */
#include "platform/host_script.h"

#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/line.h"

namespace {

// A door that waits this long for a step that never comes is a test that forgot a key.
constexpr uint32_t ScriptIdleLimitTicks = 20 * 60 * 18;

struct ScriptState {
    std::vector<ScriptStep> Steps;
    size_t NextStep = 0;
    uint32_t LastStepTick = 0;
    // Loading another script does not clear these; only ResetScript does.
    std::vector<LocalScreen> Snapshots;
    std::vector<uint32_t> DueTicks;
};

ScriptState Script;

}  // namespace

void DeliverScriptStep(bool inputRead, const LocalScreen& screen) {
    if (Script.NextStep >= Script.Steps.size()) {
        // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
        if (ReadClockTicks() - Script.LastStepTick > ScriptIdleLimitTicks) throw ScriptExhausted{};
        return;
    }
    const ScriptStep& step = Script.Steps[Script.NextStep];
    // With the last step at tick 100 and a delay of 3, this step goes at 103, or later if input is
    // still unread then.
    if (!inputRead || ReadClockTicks() - Script.LastStepTick < step.DelayTicks) return;
    // Counted before it runs, so a check that throws is not run again.
    ++Script.NextStep;
    Script.LastStepTick = ReadClockTicks();
    switch (step.Source) {
        case ScriptSource::Keyboard: HostTypeKeys(step.Bytes); break;
        case ScriptSource::Line: FakeLineReceive(step.Bytes); break;
        case ScriptSource::Signal: HostRaiseSignal(step.Signal); break;
        case ScriptSource::Snapshot: Script.Snapshots.push_back(screen); break;
        case ScriptSource::Check: step.Check(); break;
    }
}

void ResetScript() { Script = ScriptState{}; }

void HostUseScript(std::vector<ScriptStep> steps) {
    HostStartScript();
    Script.Steps = std::move(steps);
    Script.NextStep = 0;
    Script.DueTicks.clear();  // each script keeps the due ticks of its own call
    Script.LastStepTick = ReadClockTicks();
}

const std::vector<LocalScreen>& HostSnapshots() { return Script.Snapshots; }

void NoteDueTick(uint32_t dueTick) {
    // Only neighbouring repeats merge: 5, 5, 9, 5 is kept as 5, 9, 5.
    if (Script.DueTicks.empty() || Script.DueTicks.back() != dueTick) Script.DueTicks.push_back(dueTick);
}

const std::vector<uint32_t>& HostDueTicks() { return Script.DueTicks; }
