# Product identity of this build. Every constant the program shows or sends
# about itself lives here and reaches the code through one generated header.
set(TESSEL_WINDOW_TITLE "Varnholt - Tessel VX48203 - CANopen / SNMP Agent ")
set(TESSEL_SOFTWARE_CODE "VX48203")
set(TESSEL_SOFTWARE_DESCRIPTION "CANopen / SNMP Agent - Converter")
set(TESSEL_VERSION_TEXT "1.002")
set(TESSEL_GATEWAY_MODEL "VH48203")
set(TESSEL_DOCUMENT_CODE "VM48203")
set(TESSEL_MAKER_NAME "Varnholt")
# Model identifier the update program checks before it writes to the gateway:
# "0x" and three hexadecimal digits.
set(TESSEL_UPDATE_PROTECTION "0x482")
if(NOT TESSEL_UPDATE_PROTECTION MATCHES "^0x[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
  message(FATAL_ERROR "TESSEL_UPDATE_PROTECTION must be 0x and three hexadecimal digits")
endif()
# The maker's identity in the SNMP MIB: organisation, four contact lines
# (postal address, country, e-mail) and the private enterprise number under
# which the agent's objects hang (32473 is the number set aside for examples).
set(TESSEL_MIB_ORGANIZATION "Varnholt Gateway Systems")
set(TESSEL_MIB_CONTACT_1 "Varnholt Gateway Systems")
set(TESSEL_MIB_CONTACT_2 "Example Road 12, 00000 Tessel")
set(TESSEL_MIB_CONTACT_3 "Example Country")
set(TESSEL_MIB_CONTACT_4 "E-mail: support@varnholt.example")
set(TESSEL_MIB_ENTERPRISE_NUMBER 32473)
# Shown by the web links; the home page is this + /HOME/default.asp?frompg=<code>.
set(TESSEL_MAKER_WEB_ADDRESS "varnholt.example" CACHE STRING "Maker's web address shown in the windows")
set(TESSEL_MAKER_URL_BASE "https://www.varnholt.example" CACHE STRING "Scheme and host of the maker's web pages")
set(TESSEL_VERSION_SERVICE_BASE "https://www.varnholt.example" CACHE STRING "Scheme and host of the version service")

set(TESSEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(TESSEL_IDENTITY_HEADER ${TESSEL_GENERATED_DIR}/ProductIdentity.h)
configure_file(${CMAKE_SOURCE_DIR}/cmake/ProductIdentity.h.in ${TESSEL_IDENTITY_HEADER} @ONLY)
