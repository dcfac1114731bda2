#!/usr/bin/env node
// An independent CANopen master (the npm package "canopen") on the Qt
// virtual CAN bus: it joins the bus server at 127.0.0.1:PORT over the bus's
// TCP line protocol, talks to node NODE and prints one JSON line per step.
// Usage: node npm_master.js PORT NODE

const net = require('net');
const { Device, DataType } = require('canopen');

const port = Number(process.argv[2]);
const node = Number(process.argv[3]);
const master = new Device({ id: 0x7f });
const socket = net.connect(port, '127.0.0.1');
let pending = '';
const heartbeats = [];

function say(step, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ step }, fields)) + '\n');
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
        const id = Number(parts[0]);
        const data = Buffer.from(parts[2], 'hex');
        if (id === 0x700 + node)
            heartbeats.push(data[0]);
        master.receive({ id, data, len: data.length });
    }
});

async function attempt(step, fn) {
    try {
        say(step, { value: await fn() });
    } catch (e) {
        say(step, { error: String(e && e.message ? e.message : e) });
    }
}

socket.on('connect', async () => {
    socket.write('connect:can0\n');
    master.eds.addSdoClientParameter(node, 0x600 + node, 0x580 + node);
    master.start();
    await new Promise((r) => setTimeout(r, 300));
    const sdo = { serverId: node, timeout: 2000 };
    await attempt('upload-2000-1', () => master.sdo.upload({ ...sdo, index: 0x2000, subIndex: 1, dataType: DataType.UNSIGNED16 }));
    await attempt('upload-2000-2', () => master.sdo.upload({ ...sdo, index: 0x2000, subIndex: 2, dataType: DataType.UNSIGNED32 }));
    await attempt('download-2100-1', async () => {
        await master.sdo.download({ ...sdo, index: 0x2100, subIndex: 1, data: 0xbeef, dataType: DataType.UNSIGNED16 });
        return 'done';
    });
    await attempt('upload-1008', () => master.sdo.upload({ ...sdo, index: 0x1008, subIndex: 0, dataType: DataType.VISIBLE_STRING }));
    await attempt('upload-2200', () => master.sdo.upload({ ...sdo, index: 0x2200, subIndex: 0, dataType: DataType.UNSIGNED16 }));
    await attempt('download-2000-1', async () => {
        await master.sdo.download({ ...sdo, index: 0x2000, subIndex: 1, data: 1, dataType: DataType.UNSIGNED16 });
        return 'done';
    });
    // NMT start of the node, as a master would; the heartbeat then says operational.
    const before = heartbeats.length;
    socket.write(`can0:0##01${node.toString(16).padStart(2, '0')}\n`);
    await new Promise((r) => setTimeout(r, 600));
    say('heartbeats', { states: heartbeats.slice(before) });
    master.stop();
    socket.end('disconnect:can0\n');
    setTimeout(() => process.exit(0), 100);
});
socket.on('error', (e) => {
    say('socket', { error: String(e.message) });
    process.exit(1);
});
