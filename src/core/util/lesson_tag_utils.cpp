/*
 * Keeps the user's catalogue of lesson tags in StorageService and converts the tags of a lesson to
 * and from a compact string. loadUserTags reads the catalogue as a JSON array, moves an older
 * comma-separated form over to JSON on the way, and falls back to the default tags when the text
 * is empty or unreadable. fromTagString takes colon-separated items as complete in themselves and
 * looks the plainer ones up in that catalogue. Labels of default tags come from the current
 * language, while their ids stay fixed.
 */
#include "core/util/lesson_tag_utils.h"

#include "core/app/service_locator.h"
#include "core/json/json_convert_error.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {
const QString defaultColor = QStringLiteral("#2563EB");
const QString defaultTextColor = QStringLiteral("#FFFFFF");

LessonTag makeTag(QString id, std::optional<QString> label, QString color, QString textColor,
                  bool isDefault, qint64 order)
{
    LessonTag tag;
    tag.id = std::move(id);
    tag.label = std::move(label);
    tag.color = std::move(color);
    tag.textColor = std::move(textColor);
    tag.isDefault = isDefault;
    tag.order = order;
    return tag;
}

// Only ASCII 0 to 9 count, so a result is a valid index into the ten colours of oldPalette.
std::optional<int> leadingDigit(const QString &text)
{
    if (text.isEmpty() || text.front() < u'0' || text.front() > u'9')
        return std::nullopt;
    return text.front().unicode() - u'0';
}

// The text after its first character; a surrogate pair counts as one character.
QString afterFirstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.mid(text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

// Ties the one-character labels of the old format to the fixed ids of the default tags; two of
// them share "adjust".
std::optional<QString> oldDefaultId(const QString &label)
{
    if (label == u"假")
        return QStringLiteral("leave");
    if (label == u"旷")
        return QStringLiteral("absent");
    if (label == u"补" || label == u"调")
        return QStringLiteral("adjust");
    return std::nullopt;
}

QString storedCatalogue()
{
    auto *storage = locate<StorageService>();
    // Without a storage service this reads as an empty catalogue, which loadUserTags answers with
    // the default tags.
    return storage ? storage->getString(LessonTagUtils::preferenceKey) : QString();
}
} // namespace

const QStringList &LessonTagUtils::iconKeys()
{
    static const QStringList keys{
        QStringLiteral("star"), QStringLiteral("fire"),     QStringLiteral("heart"),
        QStringLiteral("bolt"), QStringLiteral("music"),    QStringLiteral("book"),
        QStringLiteral("dumbbell"), QStringLiteral("run"),  QStringLiteral("swim"),
        QStringLiteral("mic"),  QStringLiteral("chess"),    QStringLiteral("paint"),
    };
    return keys;
}

bool LessonTagUtils::isIconKey(const QString &key)
{
    return iconKeys().contains(key);
}

// The position is the meaning: old texts store a colour as its digit, so reordering or removing an
// entry would recolour tags already stored.
const QStringList &LessonTagUtils::oldPalette()
{
    static const QStringList colors{
        QStringLiteral("#2563EB"), QStringLiteral("#16A34A"), QStringLiteral("#EA580C"),
        QStringLiteral("#DC3030"), QStringLiteral("#7C3AED"), QStringLiteral("#0891B2"),
        QStringLiteral("#6366F1"), QStringLiteral("#EC4899"), QStringLiteral("#F0B355"),
        QStringLiteral("#14B8A6"),
    };
    return colors;
}

QString LessonTagUtils::nameText(const LessonTag &tag)
{
    // A label that is present wins even when empty; the icon key stands in only when there is no
    // label.
    if (tag.label)
        return *tag.label;
    return tag.icon.value_or(QString());
}

QColor LessonTagUtils::colorOf(const LessonTag &tag)
{
    // The fallback is dereferenced unchecked, so defaultColor has to stay a text that hexToColor
    // accepts; the same goes for defaultTextColor below.
    return tag.getColor().value_or(*LessonTag::hexToColor(defaultColor));
}

QColor LessonTagUtils::textColorOf(const LessonTag &tag)
{
    return tag.getTextColor().value_or(*LessonTag::hexToColor(defaultTextColor));
}

QString LessonTagUtils::newId()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    static QRandomGenerator random(QRandomGenerator::system()->generate());
    QString id;
    id.reserve(8);
    // bounded leaves out its upper limit, so the index runs from 0 to 35 over the 36 characters.
    for (int i = 0; i < 8; ++i)
        id.append(alphabet.at(random.bounded(int(alphabet.size()))));
    return id;
}

// The ids are what localizedDefaultLabel looks up, so a default tag added or renamed here needs
// its match there.
QList<LessonTag> LessonTagUtils::defaultTags()
{
    const auto texts = L();
    return {
        makeTag(QStringLiteral("leave"), texts->tagDefaultLeave(), QStringLiteral("#94B8D4"),
                QStringLiteral("#2C5F7A"), true, 0),
        makeTag(QStringLiteral("absent"), texts->tagDefaultAbsent(), QStringLiteral("#DC3030"),
                defaultTextColor, true, 1),
        makeTag(QStringLiteral("adjust"), texts->tagDefaultAdjust(), QStringLiteral("#F0B355"),
                QStringLiteral("#7A4E10"), true, 2),
        makeTag(QStringLiteral("safe"), texts->tagDefaultSafe(), defaultColor, defaultTextColor,
                true, 3),
    };
}

std::optional<QString> LessonTagUtils::localizedDefaultLabel(const QString &id)
{
    const auto texts = L();
    if (id == u"leave")
        return texts->tagDefaultLeave();
    if (id == u"absent")
        return texts->tagDefaultAbsent();
    if (id == u"adjust")
        return texts->tagDefaultAdjust();
    if (id == u"safe")
        return texts->tagDefaultSafe();
    return std::nullopt;
}

// Translates the one-character labels of old default tags into the current language; any other
// label, or none, comes back unchanged.
std::optional<QString> LessonTagUtils::localizedLegacyLabel(const std::optional<QString> &label)
{
    if (!label)
        return label;
    const auto texts = L();
    if (*label == u"假")
        return texts->tagDefaultLeave();
    if (*label == u"旷")
        return texts->tagDefaultAbsent();
    if (*label == u"补" || *label == u"调")
        return texts->tagDefaultAdjust();
    if (*label == u"安")
        return texts->tagDefaultSafe();
    return label;
}

QList<LessonTag> LessonTagUtils::loadUserTags()
{
    const QString text = storedCatalogue();
    if (text.isEmpty())
        return defaultTags();
    // A JSON catalogue starts with "[", so any other text is taken for the old comma-separated
    // form.
    if (!text.startsWith(u'[')) {
        QList<LessonTag> migrated = migrateOldFormat(text);
        // Saved at once because migration gives random ids to tags that are not defaults; without
        // it they would get new ids on the next load.
        saveUserTags(migrated);
        return migrated;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return defaultTags();
    QList<LessonTag> tags;
    try {
        for (const QJsonValue &element : document.array()) {
            // One element that is not an object, or that fromJson rejects, gives up the whole list
            // for the defaults; the stored text is not overwritten here.
            if (!element.isObject())
                return defaultTags();
            LessonTag tag = LessonTag::fromJson(element.toObject());
            // The stored label of a default tag is ignored, so it follows a change of language.
            if (tag.isDefault)
                tag.label = localizedDefaultLabel(tag.id);
            tags.append(std::move(tag));
        }
    } catch (const JsonConvertError &) {
        return defaultTags();
    }
    return tags;
}

void LessonTagUtils::saveUserTags(const QList<LessonTag> &tags)
{
    auto *storage = locate<StorageService>();
    if (!storage)
        return;
    QJsonArray array;
    for (const LessonTag &tag : tags)
        array.append(tag.toJson());
    storage->setString(preferenceKey,
                       QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

QList<LessonTag> LessonTagUtils::migrateOldFormat(const QString &text)
{
    QList<LessonTag> tags;
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        // The digit picks the colour and the rest is the label: "3旷" gives #DC3030, the label "旷"
        // and the id "absent".
        const QString color = oldPalette().at(leadingDigit(item).value_or(0));
        const QString label = afterFirstCharacter(item);
        const std::optional<QString> defaultId = oldDefaultId(label);
        // The size before the append serves as the order, so migrated tags keep their sequence
        // from 0.
        tags.append(makeTag(defaultId.value_or(newId()), label, color, defaultTextColor,
                            defaultId.has_value(), tags.size()));
    }
    // A text of nothing but commas yields no items and ends as the defaults.
    return tags.isEmpty() ? defaultTags() : tags;
}

QString LessonTagUtils::toTagString(const QList<LessonTag> &tags)
{
    QStringList items;
    items.reserve(tags.size());
    // Four fields per tag, label:colour:text colour:icon, with missing ones left empty so the
    // places hold. Id, default flag and order are not written; fromTagString makes a new id from
    // the label or icon.
    for (const LessonTag &tag : tags)
        items.append(QStringList{ tag.label.value_or(QString()), tag.color, tag.textColor,
                                  tag.icon.value_or(QString()) }
                         .join(u':'));
    return items.join(u',');
}

QList<LessonTag> LessonTagUtils::fromTagString(const QString &tagString)
{
    QList<LessonTag> tags;
    for (const QString &item : tagString.split(u',', Qt::SkipEmptyParts)) {
        if (item.contains(u':')) {
            const QStringList parts = item.split(u':');
            // A field that is absent or empty counts as none, so a shorter item still reads:
            // "假:#94B8D4" gets the default text colour and no icon.
            const auto part = [&](int index) -> std::optional<QString> {
                if (index < parts.size() && !parts.at(index).isEmpty())
                    return parts.at(index);
                return std::nullopt;
            };
            LessonTag tag;
            tag.label = localizedLegacyLabel(part(0));
            tag.color = part(1).value_or(defaultColor);
            tag.textColor = part(2).value_or(defaultTextColor);
            tag.icon = part(3);
            tag.id = tag.label ? *tag.label : tag.icon ? *tag.icon : newId();
            tags.append(std::move(tag));
            continue;
        }
        // This load can itself migrate and save an old catalogue.
        const QList<LessonTag> catalogue = loadUserTags();
        const auto named = [&](const QString &name) {
            return std::find_if(catalogue.cbegin(), catalogue.cend(),
                                [&](const LessonTag &tag) { return nameText(tag) == name; });
        };
        // The whole item is tried before its digit is split off, so a tag named "1对1" is found as
        // itself and not read as colour 1 with the name "对1".
        const auto own = std::find_if(catalogue.cbegin(), catalogue.cend(), [&](const LessonTag &tag) {
            return tag.id == item || nameText(tag) == item;
        });
        if (own != catalogue.cend()) {
            tags.append(*own);
            continue;
        }
        const std::optional<int> digit = leadingDigit(item);
        // With no match, an item without a leading digit, or a digit alone, names no tag and is
        // left out.
        if (!digit || item.size() < 2)
            continue;
        const QString rest = item.mid(1);
        // A tag still in the catalogue brings its present colours, whatever the digit says.
        if (const auto match = named(rest); match != catalogue.cend()) {
            tags.append(*match);
            continue;
        }
        // A name the catalogue lacks is rebuilt from the item alone: "2abc" becomes a tag with id
        // and label "abc" in #EA580C.
        tags.append(makeTag(rest, rest, oldPalette().at(*digit), defaultTextColor, false, 0));
    }
    return tags;
}
