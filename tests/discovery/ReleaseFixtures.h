// The release files of Debian's OpenJDK 17 and of Temurin 25 as installed on
// the build machine (the long MODULES line shortened, some lines left out).
#pragma once

namespace wendle::test {

inline constexpr const char* kDebian17Release =
    "IMPLEMENTOR=\"Debian\"\n"
    "JAVA_RUNTIME_VERSION=\"17.0.15+6-Debian-1deb12u1\"\n"
    "JAVA_VERSION=\"17.0.15\"\n"
    "JAVA_VERSION_DATE=\"2025-04-15\"\n"
    "LIBC=\"gnu\"\n"
    "MODULES=\"java.base java.compiler java.datatransfer java.xml jdk.zipfs\"\n"
    "OS_ARCH=\"x86_64\"\n"
    "OS_NAME=\"Linux\"\n"
    "SOURCE=\"\"\n";

inline constexpr const char* kTemurin25Release =
    "IMPLEMENTOR=\"Eclipse Adoptium\"\n"
    "IMPLEMENTOR_VERSION=\"Temurin-25.0.3+9\"\n"
    "JAVA_RUNTIME_VERSION=\"25.0.3+9-LTS\"\n"
    "JAVA_VERSION=\"25.0.3\"\n"
    "JAVA_VERSION_DATE=\"2026-04-21\"\n"
    "SOURCE=\".:git:cda0a1776184\"\n"
    "FULL_VERSION=\"25.0.3+9-LTS\"\n"
    "SEMANTIC_VERSION=\"25.0.3+9\"\n"
    "JVM_VARIANT=\"Hotspot\"\n"
    "IMAGE_TYPE=\"JDK\"\n";

}  // namespace wendle::test
