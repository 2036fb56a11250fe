package com.wendle.tests.jni;

import com.wendle.runtime.SplashConfig;
import com.wendle.runtime.Wendle;

/**
 * The application of the native JNI test. Prints each argument with every character past
 * ASCII as a \\uXXXX escape (so no console encoding is involved), the splash settings and a
 * system property; "throw" makes main throw, "thread" leaves a non-daemon thread running
 * that prints "worker done" after a while.
 */
public final class NativeApp {
    private NativeApp() {
    }

    public static void main(String[] args) throws Exception {
        for (int i = 0; i < args.length; i++) {
            System.out.println("app arg " + i + ": " + escape(args[i]));
        }
        SplashConfig splash = Wendle.getSplashConfig();
        System.out.println("splash: " + (splash == null ? "none" : splash.getText(0) + " " + splash.getFirstValue(0)
                + " " + splash.getSecondValue(3)));
        System.out.println("property: " + System.getProperty("jni.test.property"));
        for (String arg : args) {
            if (arg.equals("throw")) {
                throw new IllegalStateException("boom \u00e4");
            }
            if (arg.equals("thread")) {
                Thread worker = new Thread(() -> {
                    try {
                        Thread.sleep(500);
                    } catch (InterruptedException e) {
                        return;
                    }
                    System.out.println("worker done");
                }, "worker");
                worker.setDaemon(false);
                worker.start();
            }
        }
        System.out.println("main ends");
    }

    private static String escape(String s) {
        StringBuilder b = new StringBuilder();
        for (char c : s.toCharArray()) {
            if (c < 0x80) {
                b.append(c);
            } else {
                b.append(String.format("\\u%04x", (int) c));
            }
        }
        return b.toString();
    }
}
