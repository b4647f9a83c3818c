/*
 * Reads and changes what the disk records about a file, and converts between the system's
 * timestamps and the packed 16-bit local dates and times the store uses. A path is first resolved
 * beneath the drive's root, and the answers come from the status gathered by that step; only the
 * creation time needs a further query. Setting a time also corrects the status remembered for the
 * running operation, so later calls in it do not see the old time.
 */
#include "store/localdrive.h"

#include "store/localdrive_internal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

using namespace LocalDriveInternal;

// --- Packed dates and times --------------------------------------------------------------------

namespace LocalDriveInternal {

// Day in bits 0-4, month in bits 5-8, years since 1980 in bits 9-15. 15 March 2024 gives 15 | 96 |
// 22528 = 22639. Seven bits of year end at 2107; a date outside the range gives 0, which no real
// date packs to because day and month start at 1.
uint16_t packDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1980 || date.year() > 2107)
        return 0;
    return uint16_t(date.day() | date.month() << 5 | (date.year() - 1980) << 9);
}

// Seconds are halved to fit five bits, so odd seconds round down: 13:45:31 gives 15 | 1440 | 26624
// = 28079, which unpacks as 13:45:30. Midnight packs to 0 too, so a 0 time alone does not mean
// that the time is unknown.
uint16_t packTime(const QTime &time)
{
    if (!time.isValid())
        return 0;
    return uint16_t(time.second() / 2 | time.minute() << 5 | time.hour() << 11);
}

// Converts to local time and drops the nanoseconds. Both results are 0 when the system cannot
// convert the instant; a year that cannot be packed zeroes the date alone.
void packInstant(const struct timespec &instant, uint16_t *time, uint16_t *date)
{
    std::tm local{};
    const time_t seconds = instant.tv_sec;
    *time = 0;
    *date = 0;
    if (!localtime_r(&seconds, &local))
        return;
    *time = packTime(QTime(local.tm_hour, local.tm_min, local.tm_sec));
    *date = packDate(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

// Reverses packInstant to two-second precision. Answers false, leaving *instant untouched, for
// fields that name no real date or time, such as a date of 0, whose month and day are both 0.
bool unpackInstant(uint16_t time, uint16_t date, time_t *instant)
{
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock(time >> 11, (time >> 5) & 0x3F, 2 * (time & 0x1F));
    if (!day.isValid() || !clock.isValid())
        return false;
    std::tm fields{};
    fields.tm_year = day.year() - 1900;
    fields.tm_mon = day.month() - 1;
    fields.tm_mday = day.day();
    fields.tm_hour = clock.hour();
    fields.tm_min = clock.minute();
    fields.tm_sec = clock.second();
    // The fields as if they were UTC, less the zone's offset there: localtime_r reads the zone once
    // per process, where mktime looks at the zone file on every call.
    const time_t asUtc = timegm(&fields);
    std::tm local{};
    // Packed dates start in 1980, so -1, a second before 1970, can only mean failure here.
    if (asUtc == time_t(-1) || !localtime_r(&asUtc, &local))
        return false;
    // The offset is first read at the wrong instant, so it is read again at the corrected one.
    // With clocks going from UTC+1 to UTC+2 at 01:00 UTC, local 01:30 that day first takes two
    // hours off and gives 23:30 UTC; the offset there is one hour, so the second guess is 00:30
    // UTC, which is right.
    const time_t first = asUtc - local.tm_gmtoff;
    if (!localtime_r(&first, &local))
        return false;
    const time_t second = asUtc - local.tm_gmtoff;
    // A candidate counts only if it converts back to the very fields asked for. In the example
    // above, 02:30 does not exist: the guesses come back as 03:30 and 01:30, and both are turned
    // down.
    for (const time_t candidate : {second, first}) {
        std::tm back{};
        if (localtime_r(&candidate, &back) && back.tm_year == fields.tm_year &&
            back.tm_mon == fields.tm_mon && back.tm_mday == fields.tm_mday &&
            back.tm_hour == fields.tm_hour && back.tm_min == fields.tm_min && back.tm_sec == fields.tm_sec) {
            *instant = candidate;
            return true;
        }
    }
    return false; // a local time the clocks skip
}

} // namespace LocalDriveInternal

// --- What a file is: its attributes, times, size and identity ------------------------------------

int LocalDriveGetAttr(tFmDrive *drive, const char *path, uint8_t *attr)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    // A link is reported as a plain file: it exists, so no new file is made in its place, and
    // nothing else goes through it.
    const bool folder = isFolder(resolved);
    if (attr)
        *attr = folder ? FM_ATTR_FOLDER : 0;
    return setError(drive, FM_DRV_OK);
}

// Accepts the call and changes nothing; the path is not even looked up.
int LocalDriveSetAttr(tFmDrive *drive, const char *, uint8_t)
{
    return setError(drive, FM_DRV_OK);
}

int LocalDriveGetTime(tFmDrive *drive, const char *path, uint16_t *time, uint16_t *date)
{
    tSlotCall call;
    tResolved resolved;
    uint16_t packedTime = 0, packedDate = 0;
    const bool found = resolveFile(drive, path, &resolved);
    if (found)
        packInstant(resolved.info.st_mtim, &packedTime, &packedDate);
    // The outputs are written on failure too, as zeros, and either pointer may be null.
    if (time)
        *time = packedTime;
    if (date)
        *date = packedDate;
    return setError(drive, found ? FM_DRV_OK : FM_DRV_NOT_FOUND);
}

int LocalDriveSetTime(tFmDrive *drive, const char *path, uint16_t time, uint16_t date)
{
    tSlotCall call;
    tResolved resolved;
    time_t instant = 0;
    // Both checks come before the write, so an unknown file or an impossible date leaves the disk
    // unchanged.
    if (!resolveFile(drive, path, &resolved) || !unpackInstant(time, date, &instant))
        return setError(drive, FM_DRV_WRITE_FAILED);
    // UTIME_OMIT keeps the access time as it is; only the modification time is set, on a whole
    // second.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {instant, 0}};
    if (!setFileTimes(drive, resolved.path, times))
        return setError(drive, FM_DRV_WRITE_FAILED);
    // Status already resolved in this operation would still hold the old time. The key ignores
    // letter case and can therefore reach entries of other files, so the exact resolved path
    // decides which ones are updated.
    t_operation.paths.forAnyCase(anyCaseKey(resolved.path), [&resolved, &times](tKnownPath &known) {
        if (known.resolved.path == resolved.path)
            known.resolved.info.st_mtim = times[1];
    });
    return setError(drive, FM_DRV_OK);
}

int LocalDriveStat(tFmDrive *drive, const char *path, tFmStat *stat)
{
    tSlotCall call;
    tFmStat record;
    // Zeroed first, so a missing file, or a field the system cannot supply, reads as 0.
    std::memset(&record, 0, sizeof record);
    tResolved resolved;
    const bool found = resolveFile(drive, path, &resolved);
    if (found) {
        record.size = uint32_t(uint64_t(resolved.info.st_size));
        packInstant(resolved.info.st_mtim, &record.modTime, &record.modDate);
        // The record takes only a date for the last access, so the time half is thrown away.
        uint16_t unused = 0;
        packInstant(resolved.info.st_atim, &unused, &record.accessDate);
        // The birth time only statx(2) tells; none on a file system that keeps none.
        struct statx born;
        int folder = -1;
        QByteArray leaf;
        // A successful statx may still lack the birth time, so the returned mask is tested before
        // the field is read.
        if (folderAndLeaf(drive, resolved.path, &folder, &leaf) &&
            statx(folder, leaf.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &born) == 0 &&
            (born.stx_mask & STATX_BTIME)) {
            const struct timespec instant = {time_t(born.stx_btime.tv_sec), long(born.stx_btime.tv_nsec)};
            packInstant(instant, &record.createTime, &record.createDate);
        }
    }
    if (stat)
        *stat = record;
    return setError(drive, found ? FM_DRV_OK : FM_DRV_NOT_FOUND);
}

int64_t LocalDriveFileSize(tFmDrive *drive, const char *path)
{
    tSlotCall call;
    tResolved resolved;
    if (!resolveFile(drive, path, &resolved)) {
        setError(drive, FM_DRV_NOT_FOUND);
        // -1 sets a missing file apart from an empty one, whose size is 0.
        return -1;
    }
    setError(drive, FM_DRV_OK);
    return int64_t(resolved.info.st_size);
}

int LocalDriveDateText(tFmDrive *drive, const char *path, char *text)
{
    if (!text)
        return setError(drive, FM_DRV_OK);
    tResolved resolved;
    QByteArray date;
    if (resolveFile(drive, path, &resolved))
        date = QDateTime::fromSecsSinceEpoch(resolved.info.st_mtim.tv_sec)
                   .toString(QStringLiteral("dd.MM.yyyy"))
                   .toUtf8();
    // strncpy fills all 20 bytes, so text must have room for them: ten characters such as
    // 31.12.2024, then NULs. A file that is not found gives an empty text.
    std::strncpy(text, date.constData(), 20);
    return setError(drive, FM_DRV_OK);
}

int LocalDriveFileIdentity(tFmDrive *drive, const char *path, uint64_t *device, uint64_t *node)
{
    tSlotCall call;
    const tResolved resolved = resolve(drive, path);
    if (resolved.state == kMissing)
        return setError(drive, FM_DRV_NOT_FOUND);
    // A real file has type bits in its mode, so a mode of 0 means no status was filled in and
    // there are no numbers to give.
    if (resolved.state == kRefused || resolved.info.st_mode == 0)
        return setError(drive, FM_DRV_NOT_FOUND);
    if (device)
        *device = uint64_t(resolved.info.st_dev);
    if (node)
        *node = uint64_t(resolved.info.st_ino);
    return setError(drive, FM_DRV_OK);
}
