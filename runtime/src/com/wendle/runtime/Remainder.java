package com.wendle.runtime;

import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.channels.FileChannel;

/**
 * The end of the payload's remainder in the launcher's file. Signing appends a certificate
 * table after the payload and records it in the security directory of the PE optional
 * header; the remainder ends where that table begins, so it reads the same bytes before and
 * after signing.
 */
final class Remainder {
    private static final int SECURITY_DIRECTORY = 4;

    private Remainder() {
    }

    /**
     * Where the remainder that begins at position ends: the certificate table's offset when
     * the headers name one at or after position and inside the file, else the file's end.
     * Reads at absolute offsets; the channel's position is left alone.
     */
    static long end(FileChannel channel, long position) throws IOException {
        long size = channel.size();
        long table = certificateTableOffset(channel, size);
        return table >= position && table <= size ? table : size;
    }

    /** The certificate table's file offset, or -1 when the headers name none. */
    private static long certificateTableOffset(FileChannel channel, long size) throws IOException {
        ByteBuffer dos = read(channel, 0, 64, 64);
        if (dos == null || dos.getShort(0) != 0x5A4D) {  // "MZ"
            return -1;
        }
        long lfanew = dos.getInt(60) & 0xFFFFFFFFL;
        // Up to the security entry of a PE32+ header; the rest may lie past a short file's end.
        ByteBuffer headers = read(channel, lfanew, 24 + 112 + 8 * (SECURITY_DIRECTORY + 1), 24 + 2);
        if (headers == null || headers.getInt(0) != 0x00004550) {  // "PE\0\0"
            return -1;
        }
        int optionalSize = headers.getShort(20) & 0xFFFF;
        int magic = headers.getShort(24) & 0xFFFF;
        int directories;
        int countAt;
        if (magic == 0x20B) {         // PE32+
            directories = 112;
            countAt = 108;
        } else if (magic == 0x10B) {  // PE32
            directories = 96;
            countAt = 92;
        } else {
            return -1;
        }
        int entry = directories + 8 * SECURITY_DIRECTORY;
        if (headers.getInt(24 + countAt) <= SECURITY_DIRECTORY || optionalSize < entry + 8
                || lfanew + 24 + entry + 8 > size) {
            return -1;
        }
        long offset = headers.getInt(24 + entry) & 0xFFFFFFFFL;
        long length = headers.getInt(24 + entry + 4) & 0xFFFFFFFFL;
        return offset == 0 || length == 0 || offset > size ? -1 : offset;
    }

    /** length bytes at offset at (zeros past the file's end), or null when fewer than required exist. */
    private static ByteBuffer read(FileChannel channel, long at, int length, int required) throws IOException {
        ByteBuffer buffer = ByteBuffer.allocate(length).order(ByteOrder.LITTLE_ENDIAN);
        while (buffer.hasRemaining()) {
            int n = channel.read(buffer, at + buffer.position());
            if (n < 0) {
                break;
            }
        }
        if (buffer.position() < required) {
            return null;
        }
        buffer.position(0);
        return buffer;
    }

    /** A stream over the next length bytes of in; closing it closes in. */
    static InputStream limited(InputStream in, long length) {
        return new FilterInputStream(in) {
            private long left = length;

            @Override
            public int read() throws IOException {
                if (left <= 0) {
                    return -1;
                }
                int b = super.read();
                if (b >= 0) {
                    left--;
                }
                return b;
            }

            @Override
            public int read(byte[] b, int off, int len) throws IOException {
                if (left <= 0) {
                    return len == 0 ? 0 : -1;
                }
                int n = super.read(b, off, (int) Math.min(len, left));
                if (n > 0) {
                    left -= n;
                }
                return n;
            }

            @Override
            public long skip(long n) throws IOException {
                long skipped = super.skip(Math.min(n, left));
                left -= skipped;
                return skipped;
            }

            @Override
            public int available() throws IOException {
                return (int) Math.min(super.available(), left);
            }

            @Override
            public boolean markSupported() {
                return false;
            }
        };
    }
}
