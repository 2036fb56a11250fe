package com.example.hello;

import org.apache.commons.lang3.StringUtils;

/**
 * The hello example with a dependency: greets everyone named on the command line, each
 * name capitalised by commons-lang3, and as a Windows service keeps running until stopped.
 */
public final class HelloMaven {
    private HelloMaven() {
    }

    static String greeting(String[] names) {
        StringBuilder who = new StringBuilder();
        for (String name : names) {
            who.append(who.length() == 0 ? "" : " and ").append(StringUtils.capitalize(name));
        }
        return "Hello from wendle and Maven" + (who.length() > 0 ? ", " + who : "")
                + " (Java " + System.getProperty("java.version") + ")";
    }

    public static void main(String[] args) throws InterruptedException {
        System.out.println(greeting(args));
        if (!"true".equals(System.getProperty("wendle.isService"))) {
            return;
        }
        long beats = 0;
        while (true) {
            Thread.sleep(10_000L);
            System.out.println("hello-maven service still running, beat " + (++beats));
        }
    }
}
