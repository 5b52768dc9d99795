#include "services/local/ReportEntry.h"

#include "services/local/SqlConnection.h"

#include <string>

uint32_t ReportEntry::microsecondsOf(uint32_t numSamples, uint32_t sampleRate) noexcept
{
    if (sampleRate == 0)
        return 0;
    // Double precision holds every 32-bit sample count times 10^6 exactly enough for the truncation to be right.
    return static_cast<uint32_t>(static_cast<double>(numSamples) * 1000000.0 / static_cast<double>(sampleRate));
}

const char* ReportEntry::columnList() noexcept
{
    return "\"mPrimaryId\", \"mUserEmail\", \"mPackName\", \"mTotalUsec\", \"mSamplerate\", \"mTotalNumSamples\", "
           "\"mPluginInstanceId\", \"mInitialTstamp\", \"mLastCallTstamp\", \"mEntryState\"";
}

void ReportEntry::insert(SqlConnection& connection)
{
    connection
        .prepare("INSERT INTO \"report\" (\"mUserEmail\", \"mPackName\", \"mTotalUsec\", \"mSamplerate\", "
                 "\"mTotalNumSamples\", \"mPluginInstanceId\", \"mInitialTstamp\", \"mLastCallTstamp\", "
                 "\"mEntryState\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .bind(1, mUserEmail)
        .bind(2, mPackName)
        .bind(3, int64_t{mTotalUsec})
        .bind(4, int64_t{mSamplerate})
        .bind(5, int64_t{mTotalNumSamples})
        .bind(6, int64_t{mPluginInstanceId})
        .bind(7, mInitialTstamp)
        .bind(8, mLastCallTstamp)
        .bind(9, int64_t{mEntryState})
        .run();
    mPrimaryId = connection.lastInsertRowId();
}

void ReportEntry::update(SqlConnection& connection) const
{
    connection
        .prepare("UPDATE \"report\" SET \"mUserEmail\" = ?1, \"mPackName\" = ?2, \"mTotalUsec\" = ?3, "
                 "\"mSamplerate\" = ?4, \"mTotalNumSamples\" = ?5, \"mPluginInstanceId\" = ?6, "
                 "\"mInitialTstamp\" = ?7, \"mLastCallTstamp\" = ?8, \"mEntryState\" = ?9 WHERE \"mPrimaryId\" = ?10")
        .bind(1, mUserEmail)
        .bind(2, mPackName)
        .bind(3, int64_t{mTotalUsec})
        .bind(4, int64_t{mSamplerate})
        .bind(5, int64_t{mTotalNumSamples})
        .bind(6, int64_t{mPluginInstanceId})
        .bind(7, mInitialTstamp)
        .bind(8, mLastCallTstamp)
        .bind(9, int64_t{mEntryState})
        .bind(10, mPrimaryId)
        .run();
}

void ReportEntry::remove(SqlConnection& connection) const
{
    connection.prepare("DELETE FROM \"report\" WHERE \"mPrimaryId\" = ?1").bind(1, mPrimaryId).run();
}

ReportEntry ReportEntry::read(const SqlStatement& statement)
{
    ReportEntry entry;
    entry.mPrimaryId = statement.columnInt64(0);
    entry.mUserEmail = statement.columnText(1);
    entry.mPackName = statement.columnText(2);
    entry.mTotalUsec = static_cast<uint32_t>(statement.columnInt64(3));
    entry.mSamplerate = static_cast<uint32_t>(statement.columnInt64(4));
    entry.mTotalNumSamples = static_cast<uint32_t>(statement.columnInt64(5));
    entry.mPluginInstanceId = static_cast<int32_t>(statement.columnInt64(6));
    entry.mInitialTstamp = statement.columnInt64(7);
    entry.mLastCallTstamp = statement.columnInt64(8);
    entry.mEntryState = static_cast<int32_t>(statement.columnInt64(9));
    return entry;
}

std::vector<ReportEntry> ReportEntry::selectByState(SqlConnection& connection, int32_t state)
{
    SqlStatement select = connection.prepare(std::string("SELECT ") + columnList() +
                                             " FROM \"report\" WHERE \"mEntryState\" = ?1 ORDER BY \"mPrimaryId\"");
    select.bind(1, int64_t{state});
    std::vector<ReportEntry> rows;
    while (select.step())
        rows.push_back(read(select));
    return rows;
}
