#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SqlConnection;
class SqlStatement;

/** One row of the table "report": a continuous stretch of use of one processor instance with one account, one pack
    name and one sample rate. The handler's entries are rows as well; the statements below read and write them on a
    connection that the caller holds (under the storage's lock or inside its transaction). Every member that touches
    the connection allocates and throws `SqlError` on failure.
*/
struct ReportEntry
{
    /** Values of mEntryState. */
    enum State : int32_t
    {
        /** Built from a report, not yet stored. */
        stateNew = 0,
        /** Being filled; its row exists. */
        stateOpen = 1,
        /** Final totals; waits for upload. */
        stateClosed = 2,
        /** Taken by one handler's upload while its request runs, so that no other handler sends it. */
        stateClaimed = 3,
        /** Uploaded; kept as the record of the pack's last use. */
        stateUploaded = 4,
    };

    /** −1 until inserted, then the row id. */
    int64_t mPrimaryId = -1;
    /** E-mail of the account the reports ran for (empty: nobody signed in). */
    std::string mUserEmail;
    /** Amplifier model name. */
    std::string mPackName;
    /** Processed time in microseconds (an unsigned 32-bit value). */
    uint32_t mTotalUsec = 0;
    /** Sample rate in Hz. */
    uint32_t mSamplerate = 0;
    /** Samples processed (an unsigned 32-bit sum). */
    uint32_t mTotalNumSamples = 0;
    /** Reporting processor's instance id. */
    int32_t mPluginInstanceId = 0;
    /** Wall-clock time of the first report, ms since 1970-01-01 UTC. */
    int64_t mInitialTstamp = 0;
    /** Wall-clock time of the latest report, ms since 1970-01-01 UTC. */
    int64_t mLastCallTstamp = 0;
    /** A value of State. */
    int32_t mEntryState = stateNew;

    /** Microseconds of `numSamples` at `sampleRate`, truncated; 0 for a rate of 0. No allocation. */
    static uint32_t microsecondsOf(uint32_t numSamples, uint32_t sampleRate) noexcept;

    /** Inserts the entry as a new row and sets mPrimaryId to its id. */
    void insert(SqlConnection& connection);
    /** Writes every column of the row mPrimaryId. */
    void update(SqlConnection& connection) const;
    /** Deletes the row mPrimaryId. */
    void remove(SqlConnection& connection) const;

    /** The columns of a row in table order, for a SELECT. */
    static const char* columnList() noexcept;
    /** Reads a row selected with columnList(). */
    static ReportEntry read(const SqlStatement& statement);
    /** Every row whose mEntryState is `state`, in row-id order. */
    static std::vector<ReportEntry> selectByState(SqlConnection& connection, int32_t state);
};
