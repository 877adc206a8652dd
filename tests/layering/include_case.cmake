# One case of the include scan on a small tree: the scan refuses it, naming the file and line, or lets
# it be. Given ROOT, SCRIPT, EXPECTED ("refused" or "allowed") and, when refused, WHERE ("file:line:
# directive" as the scan prints it).
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -P ${SCRIPT}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECTED STREQUAL "allowed")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The scan refused an include it should let be:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "The scan let a climbing include pass: ${WHERE}")
else()
  string(FIND "${output}" "${WHERE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The scan refused, but did not name \"${WHERE}\":\n${output}")
  endif()
endif()
