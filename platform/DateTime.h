#pragma once

#include <optional>
#include <string>

class QDateTime;

namespace vantle {

/// A moment as days since 30 December 1899, local time: the whole part is the date, the
/// fraction the time of day.
using TDateTime = double;

/// The user's regional formats, in Qt's format notation, with the locale whose names they use.
struct RegionalFormats {
    std::string shortDate = "M/d/yyyy";
    std::string longTime = "HH:mm:ss";
    std::string locale = "C";

    /// The formats of the user's locale (LC_TIME), years always with four digits and the time
    /// without its time-zone part; the C locale gives "M/d/yyyy" and "HH:mm:ss".
    static RegionalFormats system();
    /// The formats that system() gives under the locale named `localeName` ("de_DE").
    static RegionalFormats of(const std::string& localeName);
};

/// Date-time text: short date, a blank and long time; the date alone at exactly midnight.
std::string dateTimeText(TDateTime value, const RegionalFormats& formats);
/// The time of day alone, in the long time format.
std::string timeText(TDateTime value, const RegionalFormats& formats);
/// Parses a date-time text written by dateTimeText (or a date alone).
std::optional<TDateTime> parseDateTime(const std::string& text, const RegionalFormats& formats);
/// Parses a time text; the date part of the result is zero.
std::optional<TDateTime> parseTime(const std::string& text, const RegionalFormats& formats);

TDateTime encodeDate(int year, int month, int day);
TDateTime encodeTime(int hour, int minute, int second, int msec = 0);
/// A date and a time of day as one moment. Before 30 December 1899 the whole part is negative
/// and the time of day still a positive fraction after it: 29 December 1899, 06:00 is -1.25.
TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};
DateParts decodeDateTime(TDateTime value);
/// 1 for Sunday to 7 for Saturday.
int dayOfWeek(TDateTime value);
int daysInMonth(int year, int month);

TDateTime fromQDateTime(const QDateTime& value);
QDateTime toQDateTime(TDateTime value);

/// The local clock, handed to every piece of logic that needs "now".
class IClock {
public:
    virtual ~IClock() = default;
    virtual TDateTime now() const = 0;
};

class SystemClock final : public IClock {
public:
    TDateTime now() const override;
};

}  // namespace vantle
