// The time played: when it counts, what it adds to the game's extras and the menu bar's item that shows it.
#include "win/play_clock.h"

#include <cstdio>
#include <iterator>

#include "core/board.h"
#include "core/history.h"
#include "win/torvix_app.h"
#include "win/window_system.h"

namespace {

constexpr std::uint64_t kSecondMs = 1000;
constexpr std::uint64_t kLargestShownSeconds = 99999ull * 3600 + 59 * 60 + 59;

}  // namespace

void formatPlayedTime(std::uint64_t ms, wchar_t* text, std::size_t capacity) {
    std::uint64_t seconds = ms / kSecondMs;
    if (seconds > kLargestShownSeconds) seconds = kLargestShownSeconds;
    const auto h = static_cast<unsigned>(seconds / 3600);
    const auto m = static_cast<unsigned>(seconds / 60 % 60);
    const auto s = static_cast<unsigned>(seconds % 60);
    if (h > 0) {
        std::swprintf(text, capacity, L"%u:%02u:%02u", h, m, s);
    } else {
        std::swprintf(text, capacity, L"%u:%02u", m, s);
    }
}

bool TorvixApp::clockShouldRun() const {
    const GameHistory& game = currentGame();
    // A game counts from its first move: one made since its start or Restart, or time it already has.
    const bool underWay = board.moveCount != game.startMoves || game.extras.playedMs > 0;
    return game.tilesWide != 0 && !board.solved && underWay && windowActive && !clientHidden && !dialogOpen;
}

void TorvixApp::pauseClock() {
    if (!clockRunning) return;
    const std::uint64_t now = WindowSystem::tickMs();
    currentExtras().playedMs += now - clockSince;
    clockSince = now;
    clockRunning = false;
}

void TorvixApp::updateClock() {
    const bool run = clockShouldRun();
    if (run && !clockRunning) clockSince = WindowSystem::tickMs();
    if (!run) pauseClock();
    clockRunning = run;
    showPlayedTime();
    if (run && !clockTicking) {
        armClockTick();
    } else if (!run && clockTicking) {
        WindowSystem::stopTimer(hwnd, TIMER_CLOCK);
        clockTicking = false;
    }
}

void TorvixApp::onClockTick() {
    showPlayedTime();
    if (clockRunning) armClockTick();
}

void TorvixApp::armClockTick() {
    // Due when the next whole second is reached, so that the bar turns over on time however the time was
    // left; a tick that comes early is followed by one for the little that is left.
    const std::uint64_t played = currentExtras().playedMs;
    WindowSystem::startTimer(hwnd, TIMER_CLOCK, static_cast<unsigned>(kSecondMs - played % kSecondMs));
    clockTicking = true;
}

void TorvixApp::showPlayedTime() {
    if (clockRunning) {
        const std::uint64_t now = WindowSystem::tickMs();
        currentExtras().playedMs += now - clockSince;
        clockSince = now;
    }
    const std::uint64_t seconds = currentExtras().playedMs / kSecondMs;
    if (seconds == shownSeconds) return;
    shownSeconds = seconds;
    if (!showTimer) return;
    wchar_t text[16];
    formatPlayedTime(currentExtras().playedMs, text, std::size(text));
    const int before = clientHeightSeen;
    WindowSystem::setMenuText(hwnd, CMD_TIMER, text);
    keepClientHeight(before);
}

void TorvixApp::onActivate(bool active) {
    windowActive = active;
    updateClock();
}

void TorvixApp::runDialog(int templateId, WindowSystem::DialogProcedure procedure, LParam parameter) {
    dialogOpen = true;
    updateClock();
    WindowSystem::runModalDialog(hwnd, templateId, procedure, parameter);
    dialogOpen = false;
    updateClock();
}

void TorvixApp::setShowTimer(bool on) {
    showTimer = on;
    WindowSystem::setMenuCheck(hwnd, CMD_SHOW_TIMER, on);
    const int before = clientHeightSeen;
    if (on) {
        wchar_t text[16];
        formatPlayedTime(shownSeconds * kSecondMs, text, std::size(text));
        WindowSystem::insertMenuBarItem(hwnd, CMD_TIMER, CMD_MOVES, text);
    } else {
        WindowSystem::removeMenuBarItem(hwnd, CMD_TIMER);
    }
    keepClientHeight(before);
}
