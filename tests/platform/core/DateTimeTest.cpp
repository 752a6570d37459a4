/*
 * Checks the day-count form of dates and times, in which the whole part counts days from 30
 * December 1899 and the fraction is the time of day. It also checks the texts written and read
 * under a RegionalFormats, which holds a date pattern, a time pattern and a locale name. Each text
 * case is written and then read back to the same value. Moments before day 0, very long texts, the
 * formats of the C locale and conversion with QDateTime each have a test of their own.
 */
#include "platform/DateTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantle {
namespace {

// In these patterns M and d write no leading zero, HH pads a 24-hour hour, and h with AP writes a
// 12-hour hour with an AM or PM mark, as the expected texts below show.
const RegionalFormats kC{"M/d/yyyy", "HH:mm:ss", "C"};
const RegionalFormats kGerman{"dd.MM.yyyy", "HH:mm:ss", "de_DE"};
const RegionalFormats kUs{"M/d/yyyy", "h:mm:ss AP", "en_US"};

TEST(DateTime, EncodesDaysSince1899)
{
    EXPECT_EQ(encodeDate(1899, 12, 30), 0.0);
    // Day 0 is 30 December, so 1 January 1900 is two days on; a time is its fraction of a day,
    // 12:00 being 0.5.
    EXPECT_EQ(encodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(encodeDate(2010, 3, 5), 40242.0);
    EXPECT_DOUBLE_EQ(encodeTime(12, 0, 0), 0.5);
    const DateParts p = decodeDateTime(encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
    EXPECT_EQ(p.year, 2010);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 5);
    EXPECT_EQ(p.hour, 14);
    EXPECT_EQ(p.minute, 7);
    EXPECT_EQ(p.second, 9);
    // Weekdays run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(dayOfWeek(encodeDate(2010, 3, 5)), 6);   // a Friday
    EXPECT_EQ(dayOfWeek(encodeDate(2010, 3, 7)), 1);   // a Sunday
    EXPECT_EQ(dayOfWeek(encodeDate(2010, 3, 6)), 7);   // a Saturday
    EXPECT_EQ(daysInMonth(2024, 2), 29);
}

TEST(DateTime, TextsUnderFixedFormats)
{
    // 14:07:09 is 50829 of 86400 seconds, so about 0.5883 is added to day 40242.
    const TDateTime moment = encodeDate(2010, 3, 5) + encodeTime(14, 7, 9);
    const TDateTime midnight = encodeDate(2010, 3, 5);
    struct Case {
        const RegionalFormats* formats;
        TDateTime value;
        const char* text;
    };
    // A value with no time of day is written as its date alone and reads back as midnight of that
    // day.
    const Case cases[] = {
        {&kC, moment, "3/5/2010 14:07:09"},
        {&kC, midnight, "3/5/2010"},
        {&kC, encodeDate(1999, 12, 31) + encodeTime(0, 0, 1), "12/31/1999 00:00:01"},
        {&kGerman, moment, "05.03.2010 14:07:09"},
        {&kGerman, midnight, "05.03.2010"},
        {&kUs, moment, "3/5/2010 2:07:09 PM"},
        {&kUs, encodeDate(2010, 3, 5) + encodeTime(0, 30, 0), "3/5/2010 12:30:00 AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateTimeText(c.value, *c.formats), c.text);
        const auto back = parseDateTime(c.text, *c.formats);
        ASSERT_TRUE(back.has_value()) << c.text;
        // 1e-9 of a day is under a tenth of a millisecond, far below the one-second resolution of
        // the texts.
        EXPECT_NEAR(*back, c.value, 1e-9) << c.text;
    }
    EXPECT_EQ(timeText(moment, kC), "14:07:09");
    EXPECT_EQ(timeText(moment, kUs), "2:07:09 PM");
    EXPECT_NEAR(*parseTime("14:07:09", kC), encodeTime(14, 7, 9), 1e-9);
    EXPECT_NEAR(*parseTime("2:07:09 PM", kUs), encodeTime(14, 7, 9), 1e-9);
}

TEST(DateTime, RoundTripsEverySecondOfADay)
{
    for (const auto* formats : {&kC, &kGerman, &kUs}) {
        // A step of 37 seconds gives 2336 moments per format. Since 37 shares no factor with 60,
        // the moments land on varied minutes and seconds; for example, s = 3700 gives 1:01:40.
        for (int s = 0; s < 86400; s += 37) {
            const TDateTime value = encodeDate(2026, 12, 13) + encodeTime(s / 3600, s / 60 % 60, s % 60);
            const auto back = parseDateTime(dateTimeText(value, *formats), *formats);
            ASSERT_TRUE(back.has_value()) << dateTimeText(value, *formats);
            EXPECT_NEAR(*back, value, 1e-9);
        }
    }
}

TEST(DateTime, ReadsDatesAndTimesWhateverTheirLeadingZeros)
{
    struct Case {
        const RegionalFormats* formats;
        const char* text;
        TDateTime value;
    };
    // Reading accepts one or two digits whatever the pattern: 03/05 under M/d, 7:5:9 for 07:05:09,
    // 5.3. under dd.MM and 02 under h.
    const Case cases[] = {
        {&kC, "3/5/2010 0:30:00", encodeDate(2010, 3, 5) + encodeTime(0, 30, 0)},
        {&kC, "03/05/2010 7:5:9", encodeDate(2010, 3, 5) + encodeTime(7, 5, 9)},
        {&kGerman, "5.3.2010 14:07:09", encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)},
        {&kUs, "3/5/2010 02:07:09 PM", encodeDate(2010, 3, 5) + encodeTime(14, 7, 9)},
    };
    for (const Case& c : cases) {
        const auto value = parseDateTime(c.text, *c.formats);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_NEAR(*value, c.value, 1e-9) << c.text;
    }
    ASSERT_TRUE(parseTime("0:30:00", kC).has_value());
    EXPECT_NEAR(*parseTime("0:30:00", kC), encodeTime(0, 30, 0), 1e-9);
    EXPECT_NEAR(*parseTime("7:36:00", kC), encodeTime(7, 36, 0), 1e-9);
}

TEST(DateTime, RejectsWhatIsNoDate)
{
    // Years outside 1 to 9999 are outside the calendar of the date-time form.
    for (const char* text : {"", "abc", "13/45/2010", "3/5/2010 25:00:00", "3/5/2010 14:07", "1/2/-1899",
                             "1/2/-1899 18:00:00", "1/1/0", "1/1/10000"})
        EXPECT_FALSE(parseDateTime(text, kC).has_value()) << text;
    EXPECT_EQ(parseDateTime("1/1/0001", kC), std::optional<TDateTime>(encodeDate(1, 1, 1)));
    EXPECT_EQ(parseDateTime("12/31/9999 23:59:59", kC),
              std::optional<TDateTime>(encodeDateTime(9999, 12, 31, 23, 59, 59)));
    EXPECT_FALSE(parseTime("later", kC).has_value());
}

// Before day 0 the whole part counts back and the time of day stays a positive fraction after
// it, in both directions: a text of such a moment reads back unchanged.
TEST(DateTime, MomentsBefore1899KeepTheirTimeOfDay)
{
    struct Case {
        const RegionalFormats* formats;
        TDateTime value;
        const char* text;
    };
    // The whole part counts back from day 0, and the fraction is added after that day's midnight.
    // So -1.25 is day -1, 29 December 1899, plus 0.25, which is 06:00. Likewise -362.75 is 2
    // January 1899 at 18:00, because 1899 has 362 days from 2 January to 30 December.
    const Case cases[] = {
        {&kC, -1.25, "12/29/1899 06:00:00"},
        {&kC, -1.0, "12/29/1899"},
        {&kC, -362.75, "1/2/1899 18:00:00"},
        {&kC, 1.75, "12/31/1899 18:00:00"},
        {&kGerman, -362.75, "02.01.1899 18:00:00"},
        {&kUs, -362.75, "1/2/1899 6:00:00 PM"},
        {&kC, encodeDateTime(1066, 10, 14, 9, 30, 15), "10/14/1066 09:30:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dateTimeText(c.value, *c.formats), c.text);
        const auto back = parseDateTime(c.text, *c.formats);
        ASSERT_TRUE(back.has_value());
        // The comparison here is exact, not within 1e-9, so reading must rebuild the very same
        // double.
        EXPECT_EQ(*back, c.value);
    }
    EXPECT_EQ(encodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    EXPECT_EQ(encodeDateTime(2010, 3, 5, 14, 7, 9), encodeDate(2010, 3, 5) + encodeTime(14, 7, 9));
    const DateParts p = decodeDateTime(-1.25);
    EXPECT_EQ(std::vector<int>({p.year, p.month, p.day, p.hour, p.minute, p.second}),
              std::vector<int>({1899, 12, 29, 6, 0, 0}));
    EXPECT_EQ(timeText(-1.25, kC), "06:00:00");
    // The time of day does not move the weekday, even on the negative side, where -1.25 lies below
    // -1.0.
    EXPECT_EQ(dayOfWeek(-1.25), dayOfWeek(-1.0));

    // Every second of a day before 1899 reads back as it was written.
    for (const auto* formats : {&kC, &kGerman, &kUs}) {
        for (int s = 0; s < 86400; s += 37) {
            const TDateTime value = encodeDateTime(1752, 9, 14, s / 3600, s / 60 % 60, s % 60);
            const std::string text = dateTimeText(value, *formats);
            const auto back = parseDateTime(text, *formats);
            ASSERT_TRUE(back.has_value()) << text;
            // Writing the read-back value again must give the same text, so text and value agree
            // in both directions.
            EXPECT_EQ(dateTimeText(*back, *formats), text);
            EXPECT_NEAR(*back, value, 1e-9) << text;
        }
    }
}

// A text longer than any the formats can write is no date-time, and says so without trying every
// blank in it; blanks around a date-time are still read past.
TEST(DateTime, LongTextsAreReadInOnePass)
{
    std::string blanks;
    for (int i = 0; i < 100000; ++i)
        blanks += "a ";
    EXPECT_FALSE(parseDateTime(blanks, kC).has_value());
    EXPECT_FALSE(parseTime(blanks, kC).has_value());
    // A valid date followed by junk is rejected as a whole; it is not read up to the junk.
    EXPECT_FALSE(parseDateTime("3/5/2010 " + blanks, kC).has_value());
    const std::string padding(100000, ' ');
    // 100000 blanks on each side are skipped, and only the date-time between them counts.
    const auto padded = parseDateTime(padding + "3/5/2010 14:07:09" + padding, kC);
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(*padded, encodeDateTime(2010, 3, 5, 14, 7, 9));
    EXPECT_EQ(parseTime(padding + "14:07:09" + padding, kC), std::optional<TDateTime>(encodeTime(14, 7, 9)));

    // Long names and quoted text count at their full length.
    const RegionalFormats longNames{"dddd, MMMM d, yyyy", "h:mm:ss AP", "en_US"};
    const RegionalFormats quoted{"d 'de' MMMM 'de' yyyy", "H'h'mm'min'ss's'", "es_ES"};
    // 30 September 2026 is a Wednesday, so the long pattern writes the longest English weekday and
    // month names. Each text must read back to exactly the value.
    for (const RegionalFormats* formats : {&longNames, &quoted}) {
        const TDateTime value = encodeDateTime(2026, 9, 30, 23, 59, 58);
        const std::string text = dateTimeText(value, *formats);
        SCOPED_TRACE(text);
        EXPECT_EQ(parseDateTime(text, *formats), std::optional<TDateTime>(value));
    }
}

TEST(DateTime, CLocaleGivesTheDefaultFormats)
{
    // The tests run with LC_ALL=C.UTF-8.
    const RegionalFormats formats = RegionalFormats::system();
    EXPECT_EQ(formats.shortDate, "M/d/yyyy");
    EXPECT_EQ(formats.longTime, "HH:mm:ss");
}

TEST(DateTime, QtConversionsKeepTheLocalMoment)
{
    // A QDateTime built from a date and a time is in local time, so the value carries the same
    // wall-clock moment, and converting back gives an equal QDateTime.
    const QDateTime local(QDate(2026, 7, 1), QTime(8, 15, 30));
    const TDateTime value = fromQDateTime(local);
    EXPECT_NEAR(value, encodeDate(2026, 7, 1) + encodeTime(8, 15, 30), 1e-9);
    EXPECT_EQ(toQDateTime(value), local);
}

}  // namespace
}  // namespace vantle
