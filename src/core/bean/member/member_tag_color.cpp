/*
 * Holds the fixed palette of tag colours, built on the first call and handed out by reference to
 * the same list afterwards.
 */
#include "core/bean/member/member_tag_color.h"

const QList<MemberTagColor> &memberTagColors()
{
    static const QList<MemberTagColor> palette = [] {
        // Colours are written 0xAARRGGBB and fromRgba keeps the alpha byte, so a new entry needs
        // the leading FF to be opaque.
        const auto entry = [](const char *key, QRgb background, QRgb ink) {
            return MemberTagColor { QString::fromLatin1(key), QColor::fromRgba(background),
                QColor::fromRgba(ink) };
        };
        return QList<MemberTagColor> {
            entry("blue", 0xFFEFF4FE, 0xFF2563EB),
            entry("green", 0xFFECFDF3, 0xFF16A34A),
            entry("amber", 0xFFFEF6E7, 0xFFC77B22),
            entry("red", 0xFFFDF0EF, 0xFFDC2626),
            entry("purple", 0xFFF5F0FE, 0xFF7C3AED),
            entry("cyan", 0xFFEBF8FA, 0xFF0E92A8),
            entry("pink", 0xFFFDF0F6, 0xFFDB2777),
            entry("gray", 0xFFF1F3F5, 0xFF475569),
        };
    }();
    return palette;
}
