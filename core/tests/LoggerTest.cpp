/*
 * Logs through Logger and ConsoleLogger and compares the exact bytes that come out, including
 * tags, thread prefixes, colour sequences and the "\r\n" line end. Logger writes to a stream it is
 * given, so its tests read back a memory block or a file. The console classes write to std::cout,
 * so their tests first create a CapturedStandardOutput, which has to exist before the first write
 * and restores the old buffer when it goes out of scope. One test shares a single logger between
 * several threads and reads the block after they have all been joined.
 */
#include "core/Logger.h"
#include "core/ConsoleLogger.h"
#include "core/ConsoleOutputStream.h"
#include "core/FileOutputStream.h"
#include "core/MemoryOutputStream.h"
#include "core/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Vantor::HeapBlock;
using Vantor::Logger;
using Vantor::String;

// An empty block gives an empty string without its data pointer being used.
std::string textOf(const HeapBlock<unsigned char>& block)
{
    return block.size() > 0 ? std::string(reinterpret_cast<const char*>(block.data()), block.size()) : std::string();
}

/** Sends std::cout into a string for the life of the object. */
class CapturedStandardOutput
{
public:
    CapturedStandardOutput() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    // Runs before captured is destroyed, so std::cout is never left pointing at a buffer that no
    // longer exists.
    ~CapturedStandardOutput() { std::cout.rdbuf(previous); }
    std::string text() const { return captured.str(); }

private:
    // Must stay declared before previous: members are initialised in declaration order, and the
    // initialiser of previous already uses this stream's buffer.
    std::ostringstream captured;
    std::streambuf* previous;
};

TEST(LoggerTest, WritesTagMessageAndLineEndPerLevel)
{
    struct Case
    {
        int32_t minimumLevel;
        bool showLevel;
        int32_t level;
        const char* expected;
    };
    // A level below the minimum writes nothing. Levels 0 to 4 have a tag; any other level that
    // passes the minimum has none but keeps the separating space, as -1 does with a minimum of -5.
    // With showLevel off, both the tag and the space are gone.
    const Case cases[] = {
        {0, true, 0, "[DEBUG] abc\r\n"},
        {0, true, 1, "[INFO ] abc\r\n"},
        {0, true, 2, "[WARN ] abc\r\n"},
        {0, true, 3, "[ERROR] abc\r\n"},
        {0, true, 4, "[FATAL] abc\r\n"},
        {0, true, 7, " abc\r\n"},
        {0, true, 5, " abc\r\n"},
        {0, true, -1, ""},
        {2, true, 1, ""},
        {2, true, 2, "[WARN ] abc\r\n"},
        {-5, true, -1, " abc\r\n"},
        {0, false, 3, "abc\r\n"},
    };
    for (const Case& c : cases) {
        // Both overloads of log, text and raw bytes with a length, must give the same line. Each
        // round starts with a fresh block, so nothing is left over from the round before.
        for (bool asBytes : {false, true}) {
            HeapBlock<unsigned char> block;
            Vantor::MemoryOutputStream stream(block);
            Logger logger(&stream, c.minimumLevel, c.showLevel);
            if (asBytes)
                logger.log(c.level, "abc", 3);
            else
                logger.log(c.level, String("abc"));
            EXPECT_EQ(textOf(block), c.expected)
                << "level " << c.level << " minimum " << c.minimumLevel << (asBytes ? " bytes" : " text");
        }
    }
}

TEST(LoggerTest, ThreadPrefixShowsTheIdInSixteenUpperCaseDigits)
{
    // 6940 is 0x1B1C (4096 + 2816 + 16 + 12), padded with zeros to sixteen digits.
    EXPECT_EQ(Logger::threadPrefix(6940).toStdString(), "[T:0x0000000000001B1C]");
    EXPECT_EQ(Logger::threadPrefix(0).toStdString(), "[T:0x0000000000000000]");
    EXPECT_EQ(Logger::threadPrefix(0xfedcba9876543210ull).toStdString(), "[T:0xFEDCBA9876543210]");

    HeapBlock<unsigned char> block;
    Vantor::MemoryOutputStream stream(block);
    Logger logger(&stream, 0, true, true);
    logger.log(1, String("abc"));
    // The line feed inside the message stays a single "\n"; "\r\n" appears just at the end of the
    // line.
    logger.log(2, "x\ny", 3);
    const std::string prefix = Logger::threadPrefix(Logger::currentThreadId()).toStdString();
    EXPECT_EQ(textOf(block), "[INFO ] " + prefix + " abc\r\n[WARN ] " + prefix + " x\ny\r\n");
}

TEST(LoggerTest, LinesFromSeveralThreadsStayWholeAndInOrder)
{
    HeapBlock<unsigned char> block;
    Vantor::MemoryOutputStream stream(block);
    Logger logger(&stream, 0, true, true);
    constexpr int threads = 6;
    constexpr int linesPerThread = 300;
    // Sized before the threads start, so each worker writes its own element and the vector never
    // reallocates; the main thread reads it after the joins.
    std::vector<std::string> prefixes(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            prefixes[t] = Logger::threadPrefix(Logger::currentThreadId()).toStdString();
            for (int i = 0; i < linesPerThread; ++i) {
                const std::string message = "thread " + std::to_string(t) + " line " + std::to_string(i);
                // Alternates the two overloads so that they also compete with each other for the
                // stream. The level is t % 5, which gives thread 5 the same tag as thread 0.
                if (i % 2 == 0)
                    logger.log(t % 5, String(message));
                else
                    logger.log(t % 5, message.data(), static_cast<int64_t>(message.size()));
            }
        });
    for (std::thread& w : workers)
        w.join();

    std::map<std::string, int> nextLineOf;
    const std::string text = textOf(block);
    std::size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        // Skips the two bytes of "\r\n" to reach the start of the next line.
        start = end + 2;
        ++lines;
        const std::size_t threadAt = line.find("thread ");
        ASSERT_NE(threadAt, std::string::npos) << line;
        const int t = std::stoi(line.substr(threadAt + 7));
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        const int i = nextLineOf[prefixes[t]]++;
        EXPECT_EQ(line, std::string(Logger::levelTag(t % 5)) + " " + prefixes[t] + " thread " + std::to_string(t) +
                            " line " + std::to_string(i));
    }
    // 6 * 300 = 1800 lines; a lost line would make the count smaller.
    EXPECT_EQ(lines, threads * linesPerThread);
}

TEST(LoggerTest, FileLoggerFlushesEveryLine)
{
    Vantor::testing::TempFolder folder;
    Vantor::FileOutputStream stream(Vantor::testing::fileIn(folder, "log.txt"), 16384);
    Logger logger(&stream, 0, true);
    logger.log(1, String("abc"));
    // The file is read while the stream is still open, so the line must already have been flushed
    // by the logger and not by the stream's destructor.
    EXPECT_EQ(Vantor::testing::fileText(folder.child("log.txt")), "[INFO ] abc\r\n");
    logger.log(3, "def", 3);
    EXPECT_EQ(Vantor::testing::fileText(folder.child("log.txt")), "[INFO ] abc\r\n[ERROR] def\r\n");
}

TEST(ConsoleOutputStreamTest, FormatsValuesAsTheStandardStreamDoes)
{
    Vantor::ConsoleOutputStream& console = Vantor::ConsoleOutputStream::getInstance();
    CapturedStandardOutput captured;
    // The values look as std::cout prints them by default: bools as 1 and 0, and 1.0 / 3.0 with
    // six significant digits. The wide character arrives as its two UTF-8 bytes, and the line feed
    // in the String is not expanded.
    console << 0.5 << "|" << true << "|" << false << "|" << 0.25f << "|" << int16_t(-3) << "|" << uint16_t(65535) << "|"
            << int32_t(-7) << "|" << uint32_t(4000000000u) << "|" << int64_t(-9000000000) << "|"
            << uint64_t(18446744073709551615ull) << "|" << 'c' << "|" << static_cast<unsigned char>('u') << "|"
            << L'\u00e9' << "|" << String("line\nend") << "|" << 1.0 / 3.0;
    EXPECT_EQ(captured.text(), "0.5|1|0|0.25|-3|65535|-7|4000000000|-9000000000|18446744073709551615|c|u|\xc3\xa9|"
                               "line\nend|0.333333");

    EXPECT_TRUE(console.write("xyz", 3));
    EXPECT_TRUE(console.writeValue(42.0));
    // Setting a position succeeds but has no effect: the position still reads 0.
    EXPECT_TRUE(console.setPosition(100));
    EXPECT_EQ(console.getPosition(), 0);
    Vantor::OutputStream& base = console;
    base.writeText(String("a\nb"), false, false);
    EXPECT_TRUE(console.flush());
    // The last nine characters cover the three writes above: "xyz", 42.0 as the text "42" and not
    // as eight raw bytes, and "a\nb" with its line feed expanded to "\r\n".
    EXPECT_EQ(captured.text().substr(captured.text().size() - 9), "xyz42a\r\nb");
}

TEST(ConsoleLoggerTest, WritesPlainLinesWithoutATerminal)
{
    CapturedStandardOutput captured;
    Vantor::ConsoleLogger logger(0, true, false, false);
    logger.log(1, String("abc"));
    logger.log(7, String("abc"));
    logger.log(-1, String("dropped"));
    logger.log(4, "raw\tbytes", 9);
    EXPECT_EQ(captured.text(), "[INFO ] abc\r\n abc\r\n[FATAL] raw\tbytes\r\n");
}

TEST(ConsoleLoggerTest, ColoursTagAndThreadPrefixOnATerminal)
{
    const std::string normal = "\x1b[0m";
    CapturedStandardOutput captured;
    // The last argument turns colours on. The sequence comes before the tag and the reset before
    // the message, so the message itself keeps the normal colour. Level 9 has neither tag nor
    // colour, yet still writes the space and the reset.
    Vantor::ConsoleLogger logger(0, true, false, true);
    logger.log(0, String("d"));
    logger.log(1, String("i"));
    logger.log(2, String("w"));
    logger.log(3, String("e"));
    logger.log(4, "f", 1);
    logger.log(9, String("x"));
    EXPECT_EQ(captured.text(), "\x1b[96m[DEBUG] " + normal + "d\r\n" + "\x1b[92m[INFO ] " + normal + "i\r\n" +
                                   "\x1b[93m[WARN ] " + normal + "w\r\n" + "\x1b[91m[ERROR] " + normal + "e\r\n" +
                                   "\x1b[97;101m[FATAL] " + normal + "f\r\n" + " " + normal + "x\r\n");

    // Nested inside the first capture. Destruction runs in reverse order, so std::cout goes back
    // to captured first and then to its original buffer.
    CapturedStandardOutput withThread;
    Vantor::ConsoleLogger threadLogger(0, false, true, true);
    threadLogger.log(1, String("t"));
    const uint64_t id = Logger::currentThreadId();
    // The thread colour is id % 14 + 1, which stays within 1 to 14; an id of 6940 leaves 10 and so
    // uses attribute 11.
    EXPECT_EQ(withThread.text(),
              Vantor::ConsoleLogger::colourSequence(static_cast<int32_t>(id % 14) + 1).toStdString() +
                  Logger::threadPrefix(id).toStdString() + " " + normal + "t\r\n");
}

TEST(ConsoleLoggerTest, ConsoleAttributesMapToTerminalColours)
{
    struct Case
    {
        int32_t attribute;
        const char* sequence;
    };
    // The low four bits choose the text colour and the high four the background. Red and blue swap
    // places compared with terminal codes, so 1 gives 34 and 4 gives 31, and adding 8 selects the
    // bright range. 207 is 12 * 16 + 15: bright white text (97) on bright red (101). 7 is the
    // plain reset.
    const Case cases[] = {
        {7, "\x1b[0m"},   {1, "\x1b[34m"}, {2, "\x1b[32m"},  {4, "\x1b[31m"},       {6, "\x1b[33m"},
        {8, "\x1b[90m"},  {9, "\x1b[94m"}, {11, "\x1b[96m"}, {13, "\x1b[95m"},      {14, "\x1b[93m"},
        {15, "\x1b[97m"}, {0, "\x1b[30m"}, {3, "\x1b[36m"},  {207, "\x1b[97;101m"}, {0x1f, "\x1b[97;44m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vantor::ConsoleLogger::colourSequence(c.attribute).toStdString(), c.sequence) << c.attribute;
}

TEST(ConsoleLoggerTest, SingletonLogsEveryLevelWithItsTag)
{
    CapturedStandardOutput captured;
    Vantor::ConsoleLogger& logger = Vantor::ConsoleLogger::getInstance();
    EXPECT_EQ(&logger, &Vantor::ConsoleLogger::getInstance());
    logger.log(0, String("first use"));
    const std::string text = captured.text();
    ASSERT_GE(text.size(), 2u);
    EXPECT_NE(text.find("[DEBUG] "), std::string::npos) << text;
    // Compares just the tag and the last eleven characters, "first use" plus "\r\n", and leaves
    // open what else the shared logger puts on the line.
    EXPECT_EQ(text.substr(text.size() - 11), "first use\r\n");
}

} // namespace
