#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets under fuzz/corpus/<target>/.

Small, valid files of every kind the readers take in, so that the fuzzers
start from inputs that reach deep into each reader. Run it again after a
file format changes; the files are committed.
"""
import glob
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")
# The reader tests' device files, each a seed of the EDS reader as it stands.
EDS_FILES = sorted(glob.glob(os.path.join(HERE, "..", "tests", "data", "devfiles", "*.eds")) +
                   glob.glob(os.path.join(HERE, "..", "tests", "data", "devfiles", "tolerant", "*.eds")))
COMMENT = "<!--SW_VERSION = 1.002-->\n"

PARGEN = [("PROFINET_IP1", "192"), ("PROFINET_IP2", "168"), ("PROFINET_IP3", "0"), ("PROFINET_IP4", "5"),
          ("PROFINET_SM1", "255"), ("PROFINET_SM2", "255"), ("PROFINET_SM3", "255"), ("PROFINET_SM4", "0"),
          ("PROFINET_EN_GAT", "1"), ("PROFINET_NAME_STA", "devicename1"), ("PROFINET_NB_IN", "64"),
          ("PROFINET_NB_OUT", "64"), ("SNMP_Version", "3"), ("SNMP_Port", "161"), ("SNMP_Port_Trap", "162"),
          ("CANopen_IDDev", "1"), ("CANopen_BAUDRATE", "5"), ("CANopen_SDO_TimeOut", "10000"),
          ("CANopen_Sync_Enable", "1"), ("CANopen_Sync_Time", "1000"), ("CANopen_HeartBeat_Time", "1000")]


def par_gen():
    body = "".join("\t<%s>%s</%s>\n" % (k, v, k) for k, v in PARGEN)
    return "<Par_Gen>\n" + body + "</Par_Gen>\n" + COMMENT


def lists(root, *parts):
    out = "<%s>\n" % root
    for name, rows in parts:
        out += "\t<%s>\n" % name + "".join("\t\t<row %s/>\n" % r for r in rows) + "\t</%s>\n" % name
    return out + "</%s>\n" % root + COMMENT


def flat(root, rows):
    return "<%s>\n" % root + "".join("\t<row %s/>\n" % r for r in rows) + "</%s>\n" % root + COMMENT


SDO_SERVER = lists("EtherNetIP_to_SDO_CANopen",
                   ("SDO_Read", ['Index="0x2000" SubIndex="1" NByte="4" Address_B1="0" Address_B2="1" Address_B3="2" Address_B4="3" Mnemonic="speed"',
                                 'Index="0x2001" SubIndex="0" NByte="1" Address_B1="4" Address_B2="" Address_B3="" Address_B4="" Mnemonic=""']),
                   ("SDO_Write", ['Index="0x3000" SubIndex="1" NByte="2" Address_B1="0" Address_B2="1" Address_B3="" Address_B4="" Mnemonic="set"']))
SDO_CLIENT = lists("EtherNetIP_to_SDO_CANopen",
                   ("SDO_Read", ['Device_ID="2" Index="0x1017" SubIndex="0" NByte="2" Poll_Time="1000" Address_B1="8" Address_B2="9" Address_B3="" Address_B4="" Mnemonic="hb"']),
                   ("SDO_Write", ['Device_ID="3" Index="0x6000" SubIndex="1" NByte="1" Poll_Time="500" On_Change="Y" Address_B1="8" Address_B2="" Address_B3="" Address_B4="" Mnemonic="out"']))
PDO = lists("EtherNetIP_to_SDO_CANopen",
            ("Receive_PDO", ['COB-ID="0x201" ADD_ID="N" Dimension="2" Address_B1="10" Address_B2="11" TimeOut="100" Mnemonic="rx"']),
            ("Transmit_PDO", ['COB-ID="0x181" ADD_ID="Y" Dimension="1" Address_B1="12" Send_Time="100" On_Change="Y" EnableSync="Y" NumSync="3" Mnemonic="tx"']))
NODE_GUARD = flat("Node_Guarding", ['NodeID="2" GuardTime="1000" LifeTimeFactor="3" Mnemonic="n2"'])
RESTART = flat("Enable_ReStart_CANopen", ['Enable_ReStart="Y" Mnemonic=""', 'Enable_ReStart="N" Mnemonic=""'])
SNMP = lists("SNMP_Trap",
             ("SNMP_Trap_Read", ['Enable="Y" Community_Name="public" Type="Int" On_Change="Y" On_Command="N" On_Timer="N" Time="1000" Position="0" Bit="0" NumBits="16" Description="temperature" IP_Address="127.0.0.1" Conversion="Float * 10" Mnemonic=""']),
             ("SNMP_Trap_Write", ['Enable="Y" Community_Name="private" Type="String" Position="4" Bit="0" NumBits="4" Description="label" Conversion="None" Mnemonic=""']))
SETTINGS = ("<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj>"
            "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd><lastlang><language>English</language></lastlang>"
            "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
            "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>0</Double_Click_Auto_Size>"
            "</lastinternet></Conf_Settings>")
# The project files in the order the compile target splits them.
PROJECT = [par_gen(), SDO_SERVER, SDO_CLIENT, PDO, NODE_GUARD, RESTART, SNMP]

def bank_overlay(offset, payload, fix_checksum=True):
    """An input of the bank reader target: payload laid over an empty project's images at offset."""
    return ("\1" if fix_checksum else "\2") + "".join(chr((offset >> s) & 0xFF) for s in (0, 8, 16)) + payload


def le32(v):
    return "".join(chr((v >> s) & 0xFF) for s in (0, 8, 16, 24))


BANK2 = 27136  # bank 2 follows bank 1 in the overlay target's offsets

SEEDS = {
    "compiler": {"full": "\0".join(PROJECT),
                "pargen-and-sdo-server": "\0".join([par_gen(), SDO_SERVER]),
                "tables-only": "\0".join([""] + PROJECT[1:])},
    "table_file": {"sdo-server": SDO_SERVER, "sdo-client": SDO_CLIENT, "pdo": PDO,
                   "node-guard": NODE_GUARD, "restart": RESTART},
    "snmp_trap": {"snmp": SNMP},
    "par_gen": {"par-gen": par_gen()},
    "settings_file": {"settings": SETTINGS},
    "device_files": {"snmp": "\0" + SNMP, "pdo": "\1" + PDO, "sdo-server": "\2" + SDO_SERVER},
    "language_file": {"cp1252": "STR9 = Keine Konfiguration \xe9 /#/ note\r\nSTR10 = \xb6 x \xb6\r\nSTR 11 = y\n",
                      "utf8": "\ufeffSTR12 = Caf\u00e9\nSTR2099=last\r"},
    "bank_reader": {"counts": bank_overlay(172, le32(2) + le32(1) + le32(1) + le32(1) + le32(1) + le32(1)),
                    "sdo-entry": bank_overlay(BANK2, le32(0) + "\x00\x20\x01\x00" + le32(0) + "\0" * 8
                                              + "\x0a\x00\x0b\x00\x00\x00\x00\x00\x02\x00\x00\x00"),
                    "snmp-entry": bank_overlay(0x0A00, "\x0a\x00\x00\x00\x10\x00\x02\x0d" + le32(1000) + "public"
                                               + "\0" * 10 + "temp1" + "\0" * 11 + "\x14\x01\xa8\xc0"),
                    "bad-checksum": bank_overlay(40, "\xc0\xa8\x00\x05", fix_checksum=False),
                    "short": "\0" + "\0" * 64},
    "csv": {"sdo-read-semicolon": "Index;SubIndex;NByte;Address_B1;Address_B2;Address_B3;Address_B4;Mnemonic\r\n"
                                  "0x2000;1;4;0;1;2;3;speed\r\n0x2001;0;1;4;;;;\"a;b\"\r\n",
            "sdo-read-comma": "Mnemonic,Index,SubIndex,NByte,Address_B1,Address_B2,Address_B3,Address_B4\r\n"
                              "\"x \"\"y\"\"\",0x3000,1,2,0,1,,\r\n",
            "pdo-tab": "COB-ID\tADD_ID\tDimension\tAddress_B1\tAddress_B2\tTimeOut\tMnemonic\n0x201\tN\t2\t10\t11\t100\trx\n",
            "node-guard-semicolon": "NodeID;GuardTime;LifeTimeFactor;Mnemonic\n2;1000;3;n2\n3;500;2;\n"},
    "sim_control": {"lines": "set input 0 01 02 03\nget input 0 3\nset output 0x10 a0b1\nget output 16 2\n"
                             "trap 1\ntrap 9\nhelp\nset input 63 0102\nget input x 1\n\nquit\n"},
    # Frames: identifier (2 bytes), length | 0x10 for a remote frame, data.
    "sim_can_frames": {"nmt-sdo": "\x00\x00\x02\x01\x05"                      # NMT start
                                  "\x06\x05\x08\x40\x00\x20\x01\x00\x00\x00\x00"  # upload 2000:01
                                  "\x06\x05\x08\x40\x02\x20\x00\x00\x00\x00\x00"  # upload 2002:00, segmented
                                  "\x06\x05\x08\x60\x00\x00\x00\x00\x00\x00\x00"
                                  "\x06\x05\x08\x23\x00\x21\x00\x01\x02\x03\x04"  # download 2100:00
                                  "\x07\x05\x10",                                  # node guarding of this node
                       "pdo-sync": "\x00\x00\x02\x01\x00\x02\x00\x08\x01\x02\x03\x04\x05\x06\x07\x08"
                                   "\x03\x05\x02\xaa\xbb\x00\x80\x00\x07\x07\x01\x05\x07\x09\x01\x85"},
    "version_answer": {"ok": "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 10\r\n\r\nVer. 1.003",
                       "moved": "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n"},
}


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    for target, seeds in SEEDS.items():
        os.makedirs(os.path.join(OUT, target))
        for name, text in seeds.items():
            binary = (target == "language_file" and name == "cp1252") or target in ("bank_reader", "sim_can_frames")
            encoding = "latin-1" if binary else "utf-8"
            with open(os.path.join(OUT, target, name), "wb") as f:
                f.write(text.encode(encoding))
    os.makedirs(os.path.join(OUT, "eds_reader"))
    for path in EDS_FILES:
        shutil.copyfile(path, os.path.join(OUT, "eds_reader", os.path.basename(path)))


if __name__ == "__main__":
    main()
