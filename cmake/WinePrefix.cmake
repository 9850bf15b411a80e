# The Wine prefix the cross-built unit tests run in (cmake -P, PREFIX=...): made unless it is there already,
# then booted with a server that stays up until STOP=1 ends it once the tests are done.
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
# Mono and Gecko would take minutes to install and no test needs them.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(quiet INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)

if(STOP)
  execute_process(COMMAND wineserver -k ${quiet} TIMEOUT 30)
  return()
endif()

if(NOT EXISTS ${PREFIX}/system.reg)
  execute_process(COMMAND wineboot -i ${quiet} RESULT_VARIABLE status TIMEOUT 300)
  execute_process(COMMAND wineserver -w ${quiet} TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS ${PREFIX}/system.reg)
    file(REMOVE_RECURSE ${PREFIX})
    message(FATAL_ERROR "wineboot could not make the prefix ${PREFIX} (status ${status})")
  endif()
endif()

# The server and the system processes start here, with no pipe of CTest's to inherit: started by a test
# whose output CTest reads, they would hold that pipe open and CTest would wait for them.
execute_process(COMMAND wineserver -p ${quiet} TIMEOUT 30)
execute_process(COMMAND wineboot ${quiet} TIMEOUT 120)
