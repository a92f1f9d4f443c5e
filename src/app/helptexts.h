#pragma once

#include <QString>

// The texts of the Help window's pages. Several join their sentences with long runs of blanks,
// which the word-wrapped labels turn into line breaks.
namespace helptexts {

QString aboutText();    // page 0, the text box: lines separated by carriage return and line feed
QString balanceText();  // page 1
QString recipesText();  // page 2
QString purchaseText(); // page 3
QString buttonsText();  // page 4, above the pictured buttons
QString menuText();     // page 5, the week's menu and its shopping list
QString reportsText();  // page 6

} // namespace helptexts
