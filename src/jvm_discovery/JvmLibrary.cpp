/*
 * Defines the process-wide createJavaVMEntry pointer, starting as null.
 */
#include "jvm_discovery/JvmLibrary.h"

namespace wendle {

CreateJavaVMFunction createJavaVMEntry = nullptr;

}  // namespace wendle
