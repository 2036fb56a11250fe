import com.wendle.runtime.Wendle;

import java.io.FileOutputStream;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * Writes the remainder that the Java side reads from a launcher file (given by the system
 * properties wendle.moduleName and wendle.unextractedPosition) into the file args[0].
 */
public final class ReadRemainder {
    private ReadRemainder() {
    }

    public static void main(String[] args) throws Exception {
        try (InputStream in = Wendle.openPayload(); OutputStream out = new FileOutputStream(args[0])) {
            byte[] buffer = new byte[8192];
            int n;
            while ((n = in.read(buffer)) > 0) {
                out.write(buffer, 0, n);
            }
        }
    }
}
