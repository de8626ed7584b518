// Replays every input kept for a fuzz target (the inputs that once found a
// fault, and the seed corpus) through the target's entry function in the
// normal build, so a fault found by fuzzing stays mended.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace mox::fuzz {

// Names the test cases by target instead of by the bytes of the table row.
void PrintTo(const FuzzTarget& target, std::ostream* out)
{
    *out << target.name;
}

namespace {

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

void replayFolder(const FuzzTarget& target, const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray input = file.readAll();
        SCOPED_TRACE(file.fileName().toStdString());
        target.body(reinterpret_cast<const uint8_t*>(input.constData()), static_cast<size_t>(input.size()));
    }
}

TEST_P(FuzzReplay, KeptInputsRunClean)
{
    const FuzzTarget& target = GetParam();
    const QString root = QStringLiteral(MOX_FUZZ_DIR);
    EXPECT_FALSE(QDir(root + "/corpus/" + target.name).isEmpty()) << "every target has seeds";
    replayFolder(target, root + "/regressions/" + target.name);
    replayFolder(target, root + "/corpus/" + target.name);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(AllFuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace mox::fuzz
