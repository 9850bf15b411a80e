// The About, Game Settings and Statistics dialog procedures, written against the window system.
#pragma once

#include <cstdint>

#include "win/window_types.h"

// Control ids of the dialog templates; the resource script uses the same numbers.
namespace DialogItem {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kWidthUpDown = 1000;
constexpr int kWidthEdit = 1005;
constexpr int kHeightEdit = 1006;
constexpr int kHeightUpDown = 1007;
constexpr int kRecordsText = 1010;
constexpr int kResetRecords = 1011;
constexpr int kCodeEdit = 1010;
}  // namespace DialogItem

// The notification an edit control sends when it loses the keyboard focus (EN_KILLFOCUS).
constexpr unsigned kEditLostFocus = 0x0200;
constexpr std::uint32_t kSmallestBoardSide = 3;

// A board side typed by the player, limited to 3..largest; compared unsigned, so huge numbers are large.
std::uint32_t clampBoardSide(std::uint32_t typed, std::uint32_t largest);

bool aboutDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam);
// Opened with the TorvixApp as its parameter; writes the chosen size into the board and starts a game.
bool gameSettingsDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam);
// Opened with the TorvixApp as its parameter; shows its records, and Reset clears them once confirmed.
bool statisticsDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam);
// Opened with the TorvixApp as its parameter; OK starts the puzzle of the code typed, or says why it cannot
// and stays open.
bool puzzleCodeDialogProcedure(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam);
