#pragma once

#include <QRectF>

// The personal-data export of the mine tab. For now only the anchor that every share of the
// application passes.
class PersonalDataExportService {
public:
    // A 2 x 2 square centred on the bottom edge of the application's window (400 x 800 when
    // there is none), in logical pixels.
    static QRectF sharePositionOrigin();
};
