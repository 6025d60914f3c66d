// Runs saved fuzz inputs (or any scripts) through the fuzz entry without
// libFuzzer: launcher_replay FILE... — to check a crash once it is mended.
#include <QFile>
#include <QList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char *argv[])
{
    // All inputs are read first: the fuzz entry works inside its own folder.
    QList<QByteArray> inputs;
    for (int k = 1; k < argc; ++k) {
        QFile file(QString::fromLocal8Bit(argv[k]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[k]);
            return 1;
        }
        inputs.append(file.readAll());
    }
    for (int k = 0; k < inputs.size(); ++k) {
        const QByteArray &bytes = inputs.at(k);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        std::printf("ran %s\n", argv[k + 1]);
    }
    return 0;
}
