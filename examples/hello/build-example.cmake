# Stages wendle.toml with the jar it embeds and runs wendlegen on it (with the runtime of this tree).
foreach(f STUB RUNTIME_JAR HELLO_JAR)
  if(NOT EXISTS "${${f}}")
    message(FATAL_ERROR "example-hello: ${${f}} does not exist"
      " (the stub comes from the mingw build, set WENDLE_STUB to use another;"
      " wendle-runtime.jar from the runtime/ build of this tree)")
  endif()
endforeach()
file(MAKE_DIRECTORY "${STAGE}")
file(COPY_FILE "${CONFIG}" "${STAGE}/wendle.toml" ONLY_IF_DIFFERENT)
file(COPY_FILE "${HELLO_JAR}" "${STAGE}/hello.jar" ONLY_IF_DIFFERENT)
execute_process(
  COMMAND "${WENDLEGEN}" build "${STAGE}/wendle.toml" --stub "${STUB}" --runtime "${RUNTIME_JAR}" -o "${OUTPUT}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "example-hello: wendlegen failed")
endif()
