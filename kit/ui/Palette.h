#pragma once

#include <cstdint>

/// The fixed colours of the editor, 0x00RRGGBB like the theme rows; they are the same in every theme.
namespace kit::ui::palette {

inline constexpr std::uint32_t background = 0x121110; ///< (18, 17, 16) behind everything
inline constexpr std::uint32_t panel = 0x050505;      ///< (5, 5, 5) panels, the help card, menus
inline constexpr std::uint32_t line = 0x2F2B28;       ///< (47, 43, 40) lines and card borders
inline constexpr std::uint32_t mutedText = 0x9B948B;  ///< (155, 148, 139) muted text, idle key labels
inline constexpr std::uint32_t brightText = 0xECE7E1; ///< (236, 231, 225) bright text, hot key labels
inline constexpr std::uint32_t keyIdle = 0x2A2724;    ///< (42, 39, 36) key face
inline constexpr std::uint32_t keyHot = 0x34302C;     ///< (52, 48, 44) key face under the pointer
/// (122, 115, 107) the resize grip, disabled menu items, outlines of open fields.
inline constexpr std::uint32_t grip = 0x7A736B;
/// (247, 117, 140) what went wrong: a file that did not load, a level over the top.
inline constexpr std::uint32_t errorText = 0xF7758C;
/// The grid lines of a plot (frequency marks, axes, step divisions, the 0 dB line) are `line` at this alpha.
inline constexpr float gridAlpha = 0.45f;
/// Help mode lays the panel colour over everything below the header at this alpha.
inline constexpr float helpDimAlpha = 0.62f;

} // namespace kit::ui::palette
