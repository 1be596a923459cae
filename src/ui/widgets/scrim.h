#pragma once

class QWidget;

// Overlays that darken the window under them (side panels, drawers, modal sheets). One
// darkening shows at a time: an overlay covered by a later one leaves its scrim out, so the
// window never darkens twice.
namespace Scrim {
// Says whether the overlay darkens what lies under it now.
void setDarkens(QWidget *overlay, bool darkens);
// True when a later overlay of the same window darkens it already.
bool isCovered(const QWidget *overlay);
// True when another overlay of the overlay's window darkens it now.
bool anyOtherShown(const QWidget *overlay);
} // namespace Scrim
