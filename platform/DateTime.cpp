#include "platform/DateTime.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
const QDate kEpoch(1899, 12, 30);

// Splits a moment into whole days and milliseconds of the day, rounded to the millisecond.
void splitDays(TDateTime value, qint64& days, qint64& msecs)
{
    days = static_cast<qint64>(std::trunc(value));
    msecs = std::llround(std::fabs(value - std::trunc(value)) * static_cast<double>(kMsecsPerDay));
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

QDate dateOf(qint64 days) { return kEpoch.addDays(days); }

QTime timeOf(qint64 msecs) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)); }

// Before day 0 the time of day still counts forward from the start of its day, so it is taken
// away from the negative whole day: -1.25 is 29 December 1899, 06:00 (splitDays reads it so).
TDateTime combine(const QDate& date, const QTime& time)
{
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction =
        static_cast<double>(time.msecsSinceStartOfDay()) / static_cast<double>(kMsecsPerDay);
    return days < 0 ? days - fraction : days + fraction;
}

QString qs(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

std::string bytes(const QString& text)
{
    const QByteArray b = text.toLocal8Bit();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Removes a format letter that stands outside quotes, with the blanks next to it.
QString withoutLetter(const QString& format, QChar letter)
{
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == letter)
            continue;
        result += c;
    }
    return result.simplified();
}

/// The format with every field (a run of one letter outside quotes) replaced by
/// `field(letter, length)`; quoted text stays as it is.
template <typename Field>
QString rewriteFields(const QString& format, Field field)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        result += quoted ? format.mid(i, run) : field(c, run);
        i += run;
    }
    return result;
}

// Two-digit years do not read back unambiguously: every year is written with four digits.
QString withFourDigitYears(const QString& format)
{
    return rewriteFields(format, [](QChar c, qsizetype run) {
        return c == QLatin1Char('y') ? QStringLiteral("yyyy") : QString(run, c);
    });
}

/// The format with its two-digit fields (dd, MM, HH, hh, mm, ss) taking one digit or two, as
/// the platform reads dates and times whatever their leading zeros: "0:30:00" under HH:mm:ss.
QString withFreePadding(const QString& format)
{
    static const QString padded = QStringLiteral("dMHhms");
    return rewriteFields(format, [](QChar c, qsizetype run) {
        return run == 2 && padded.contains(c) ? QString(c) : QString(run, c);
    });
}

constexpr QLocale::FormatType kNameForms[] = {QLocale::LongFormat, QLocale::ShortFormat,
                                              QLocale::NarrowFormat};

/// The most characters that one character of a format can stand for: a field's letter the
/// longest name or number it can write, any other character itself.
qsizetype longestField(const QLocale& locale, QChar letter)
{
    qsizetype longest = 1;
    const auto longer = [&longest](const QString& text) { longest = std::max(longest, text.size()); };
    switch (letter.unicode()) {
        case 'd':
            longest = 2;
            for (int day = 1; day <= 7; ++day) {
                for (const QLocale::FormatType type : kNameForms) {
                    longer(locale.dayName(day, type));
                    longer(locale.standaloneDayName(day, type));
                }
            }
            break;
        case 'M':
            longest = 2;
            for (int month = 1; month <= 12; ++month) {
                for (const QLocale::FormatType type : kNameForms) {
                    longer(locale.monthName(month, type));
                    longer(locale.standaloneMonthName(month, type));
                }
            }
            break;
        case 'y':
            longest = 12;  // a sign and every digit of a 32-bit year
            break;
        case 'h':
        case 'H':
        case 'm':
        case 's':
            longest = 2;
            break;
        case 'z':
            longest = 3;
            break;
        case 'a':
        case 'A':
        case 'p':
        case 'P':
            longer(locale.amText());
            longer(locale.pmText());
            longest = std::max<qsizetype>(longest, 2);
            break;
        case 't':
            longest = 64;  // a time zone's name
            break;
        default:
            break;
    }
    return longest;
}

/// An upper bound of the length of any text that `format` writes: a longer text cannot have come
/// from it, however it is read.
qsizetype longestText(const QLocale& locale, const QString& format)
{
    qsizetype fields = 0;
    // The quoted text (with its quotes) is what the walk leaves; every field adds its longest.
    const QString literal = rewriteFields(format, [&](QChar c, qsizetype run) {
        fields += run * longestField(locale, c);
        return QString();
    });
    return fields + literal.size();
}

/// A date in the form's calendar, from 1 January of the year 1 to 31 December 9999; invalid
/// otherwise. (A year before 1 does not even read back: some locales write its minus sign as
/// U+2212, which no reading takes.)
QDate readDate(const QLocale& locale, const QString& text, const QString& format)
{
    QDate date = locale.toDate(text, format);
    if (!date.isValid())
        date = locale.toDate(text, withFreePadding(format));
    return date.isValid() && date.year() >= 1 && date.year() <= 9999 ? date : QDate();
}

QTime readTime(const QLocale& locale, const QString& text, const QString& format)
{
    const QTime time = locale.toTime(text, format);
    return time.isValid() ? time : locale.toTime(text, withFreePadding(format));
}

RegionalFormats formatsOf(const QLocale& locale)
{
    RegionalFormats formats;
    if (locale.language() == QLocale::C)
        return formats;
    formats.shortDate = bytes(withFourDigitYears(locale.dateFormat(QLocale::ShortFormat)));
    formats.longTime = bytes(withoutLetter(locale.timeFormat(QLocale::LongFormat), QLatin1Char('t')));
    formats.locale = bytes(locale.name());
    return formats;
}

}  // namespace

RegionalFormats RegionalFormats::system() { return formatsOf(QLocale::system()); }

RegionalFormats RegionalFormats::of(const std::string& localeName)
{
    return formatsOf(QLocale(qs(localeName)));
}

std::string dateTimeText(TDateTime value, const RegionalFormats& formats)
{
    qint64 days = 0;
    qint64 msecs = 0;
    splitDays(value, days, msecs);
    const QLocale locale(qs(formats.locale));
    QString text = locale.toString(dateOf(days), qs(formats.shortDate));
    if (msecs != 0)
        text += QLatin1Char(' ') + locale.toString(timeOf(msecs), qs(formats.longTime));
    return bytes(text);
}

std::string timeText(TDateTime value, const RegionalFormats& formats)
{
    qint64 days = 0;
    qint64 msecs = 0;
    splitDays(value, days, msecs);
    return bytes(QLocale(qs(formats.locale)).toString(timeOf(msecs), qs(formats.longTime)));
}

std::optional<TDateTime> parseDateTime(const std::string& text, const RegionalFormats& formats)
{
    const QLocale locale(qs(formats.locale));
    const QString all = qs(text).trimmed();
    const QString dateFormat = qs(formats.shortDate);
    const QString timeFormat = qs(formats.longTime);
    // Every try below reads a part of the text: bounded so, the cost stays linear in its length.
    if (all.size() > longestText(locale, dateFormat) + 1 + longestText(locale, timeFormat))
        return std::nullopt;
    const QDate whole = readDate(locale, all, dateFormat);
    if (whole.isValid())
        return combine(whole, QTime(0, 0));
    // The date format may hold blanks itself: try every blank as the border to the time.
    for (qsizetype i = all.indexOf(QLatin1Char(' ')); i >= 0; i = all.indexOf(QLatin1Char(' '), i + 1)) {
        const QDate date = readDate(locale, all.left(i).trimmed(), dateFormat);
        if (!date.isValid())
            continue;
        const QTime time = readTime(locale, all.mid(i + 1).trimmed(), timeFormat);
        if (time.isValid())
            return combine(date, time);
    }
    return std::nullopt;
}

std::optional<TDateTime> parseTime(const std::string& text, const RegionalFormats& formats)
{
    const QLocale locale(qs(formats.locale));
    const QString all = qs(text).trimmed();
    const QString timeFormat = qs(formats.longTime);
    const QTime time =
        all.size() > longestText(locale, timeFormat) ? QTime() : readTime(locale, all, timeFormat);
    if (time.isValid())
        return static_cast<double>(time.msecsSinceStartOfDay()) / static_cast<double>(kMsecsPerDay);
    return parseDateTime(text, formats);
}

TDateTime encodeDate(int year, int month, int day)
{
    return static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
}

TDateTime encodeTime(int hour, int minute, int second, int msec)
{
    return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) /
           static_cast<double>(kMsecsPerDay);
}

TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return combine(QDate(year, month, day), QTime(hour, minute, second, msec));
}

DateParts decodeDateTime(TDateTime value)
{
    qint64 days = 0;
    qint64 msecs = 0;
    splitDays(value, days, msecs);
    const QDate date = dateOf(days);
    const QTime time = timeOf(msecs);
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

int dayOfWeek(TDateTime value)
{
    qint64 days = 0;
    qint64 msecs = 0;
    splitDays(value, days, msecs);
    return dateOf(days).dayOfWeek() % 7 + 1;
}

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

TDateTime fromQDateTime(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    return combine(local.date(), local.time());
}

QDateTime toQDateTime(TDateTime value)
{
    qint64 days = 0;
    qint64 msecs = 0;
    splitDays(value, days, msecs);
    return QDateTime(dateOf(days), timeOf(msecs));
}

TDateTime SystemClock::now() const { return fromQDateTime(QDateTime::currentDateTime()); }

}  // namespace vantle
