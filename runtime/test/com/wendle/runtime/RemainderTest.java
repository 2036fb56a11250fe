package com.wendle.runtime;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Where the remainder ends: at a signature's certificate table when the headers name one that fits. */
class RemainderTest {
    private static final int PE = 64;         // e_lfanew
    private static final int OPTIONAL = PE + 24;

    @TempDir
    Path dir;

    /**
     * A 4096-byte image: PE32+ (magic 0x20B) or PE32 (0x10B), NumberOfRvaAndSizes, and the
     * security directory entry (offset, length); optionalSize is the file header's field.
     */
    private long end(int magic, int directoryCount, int optionalSize, long tableOffset, long tableLength,
                     long position, String mz) throws IOException {
        ByteBuffer b = ByteBuffer.allocate(4096).order(ByteOrder.LITTLE_ENDIAN);
        b.put(0, (byte) mz.charAt(0)).put(1, (byte) mz.charAt(1));
        b.putInt(60, PE);
        b.putInt(PE, 0x00004550);
        b.putShort(PE + 20, (short) optionalSize);
        b.putShort(OPTIONAL, (short) magic);
        boolean plus = magic == 0x20B;
        b.putInt(OPTIONAL + (plus ? 108 : 92), directoryCount);
        int security = OPTIONAL + (plus ? 112 : 96) + 8 * 4;
        b.putInt(security, (int) tableOffset);
        b.putInt(security + 4, (int) tableLength);
        Path file = dir.resolve("launcher.exe");
        Files.write(file, b.array());
        try (FileChannel channel = FileChannel.open(file, StandardOpenOption.READ)) {
            channel.position(17);
            long end = Remainder.end(channel, position);
            assertEquals(17, channel.position(), "the channel's position moved");
            return end;
        }
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        // case,                           magic,  dirs, optSize, table, length, position, mz, expected
        "signed PE32+,                     0x20B,  16,   240,     3000,  1096,   2000,     MZ, 3000",
        "signed PE32,                      0x10B,  16,   224,     3000,  1096,   2000,     MZ, 3000",
        "unsigned,                         0x20B,  16,   240,     0,     0,      2000,     MZ, 4096",
        "table of length 0,                0x20B,  16,   240,     3000,  0,      2000,     MZ, 4096",
        "table before the remainder,       0x20B,  16,   240,     1000,  3096,   2000,     MZ, 4096",
        "table past the file's end,        0x20B,  16,   240,     5000,  100,    2000,     MZ, 4096",
        "too few directories,              0x20B,  4,    240,     3000,  1096,   2000,     MZ, 4096",
        "optional header without the entry, 0x20B, 16,   144,     3000,  1096,   2000,     MZ, 4096",
        "unknown magic,                    0x30B,  16,   240,     3000,  1096,   2000,     MZ, 4096",
        "no MZ,                            0x20B,  16,   240,     3000,  1096,   2000,     ZM, 4096",
    })
    void endsAtTheCertificateTableOnlyWhenItFits(String name, String magic, int directories, int optionalSize,
                                                 long table, long length, long position, String mz, long expected)
            throws IOException {
        assertEquals(expected, end(Integer.decode(magic), directories, optionalSize, table, length, position, mz));
    }
}
