#pragma once

#include <QRect>
#include <QtMath>

namespace orvana {

// The design measures in twips: 15 to a pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;

inline int px(double twips)
{
    return qRound(twips / kTwipsPerPixel);
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Where the main window stands popped up (its top and full height) and where it waits out of
// sight, in twips from the top of its screen.
constexpr int kShownTopTwips = 1200;
constexpr int kFullHeightTwips = 6165;
constexpr int kHiddenTopTwips = 7500;

// The main window's own scale unit, in which the two panel tops are counted: 75 twips.
constexpr int kScaleUnitPx = 5;

} // namespace orvana
