// The application's appearance: the installed catalogues of the chosen language, the style sheet
// and the font size. Free functions for the GUI thread, called at start-up before the main window
// exists and again by the configuration dialog; the two installed translators are the only state.
#pragma once

namespace Ostrel {
namespace App {

constexpr unsigned languageCount = 2; // 0 English, 1 Russian
constexpr unsigned styleCount = 3;    // 0 dark green, 1 dark blue, 2 light cyan
constexpr int defaultFontPointSize = 12;

// An index from the command line, the installation record or the settings store, kept inside its
// table; anything outside falls back to 0.
unsigned languageIndexOrDefault(unsigned index);
unsigned styleIndexOrDefault(unsigned index);

// Replaces the installed Qt and program catalogues with those of the language; true when both
// installed catalogues hold texts (so false for English, whose Qt catalogue is empty).
bool setApplicationLanguage(unsigned index);

// Makes the style's sheet the application's style sheet; always true.
bool setApplicationStyle(unsigned index);

// Sets the application font's point size; 0 (or less) applies 12. Always true.
bool setApplicationFontSize(int pointSize);

// The system locale's language is Russian.
bool isSystemLanguageRussian();

} // namespace App
} // namespace Ostrel
