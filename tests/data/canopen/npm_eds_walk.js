#!/usr/bin/env node
// An independent CANopen master (the npm package "canopen") reads a node's
// EDS with its own EDS parser and uploads every entry the file lists from
// node NODE on the Qt virtual CAN bus at 127.0.0.1:PORT. It prints one JSON
// line for [DeviceInfo], then one per entry: index, sub, access, data type
// and default as its parser read them, and the uploaded bytes in hex or the
// abort code.
// Usage: node npm_eds_walk.js PORT NODE FILE.eds

const net = require('net');
const { Device, Eds } = require('canopen');

const port = Number(process.argv[2]);
const node = Number(process.argv[3]);
const eds = Eds.fromFile(process.argv[4]);
const master = new Device({ id: 0x7f });
const socket = net.connect(port, '127.0.0.1');
let pending = '';

function say(fields) {
    process.stdout.write(JSON.stringify(fields) + '\n');
}

master.addListener('message', (m) => {
    socket.write(`can0:${m.id}##${Buffer.from(m.data).toString('hex')}\n`);
});
socket.on('data', (chunk) => {
    pending += chunk.toString('latin1');
    let eol;
    while ((eol = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, eol).trim();
        pending = pending.slice(eol + 1);
        const parts = line.split('#');
        if (parts.length !== 3 || parts[1].includes('R'))
            continue;
        const data = Buffer.from(parts[2], 'hex');
        master.receive({ id: Number(parts[0]), data, len: data.length });
    }
});

// Every variable of the file: plain objects as sub 0, records by their subs.
function variables() {
    const out = [];
    for (const [key, entry] of eds.entries()) {
        const index = parseInt(key, 16);
        const subs = entry._subObjects;
        if (subs === undefined) {
            out.push([index, 0, entry]);
            continue;
        }
        subs.forEach((sub, s) => {
            if (sub !== undefined)
                out.push([index, s, sub]);
        });
    }
    return out;
}

socket.on('connect', async () => {
    socket.write('connect:can0\n');
    master.eds.addSdoClientParameter(node, 0x600 + node, 0x580 + node);
    master.start();
    await new Promise((r) => setTimeout(r, 300));
    const info = eds.deviceInfo || {};
    say({ step: 'deviceInfo', vendor: info.VendorNumber, product: info.ProductNumber, revision: info.RevisionNumber });
    for (const [index, sub, entry] of variables()) {
        const line = { step: 'upload', index, sub, access: entry.accessType, dataType: entry.dataType,
                       default: entry.defaultValue === undefined ? null : String(entry.defaultValue) };
        try {
            const raw = await master.sdo.upload({ serverId: node, index, subIndex: sub, timeout: 1000 });
            line.bytes = Buffer.from(raw).toString('hex');
        } catch (e) {
            line.abort = e && e.code !== undefined ? e.code : String(e && e.message ? e.message : e);
        }
        say(line);
    }
    master.stop();
    socket.end('disconnect:can0\n');
    setTimeout(() => process.exit(0), 100);
});
socket.on('error', (e) => {
    say({ step: 'socket', error: String(e.message) });
    process.exit(1);
});
