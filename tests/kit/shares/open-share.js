// Opens a web share as a browser would, from the objects the relay keeps: the description first, then
// every file, with its preview cut off and its packing undone. Prints one JSON line: the items, each
// with the path of its plain file and whether the digest it names is that of the file.
//   node open-share.js KEY OBJECTS OUT
const { createHash, webcrypto: { subtle } } = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [keyText, objects, out] = process.argv.slice(2);
const b64 = (t) => new Uint8Array(Buffer.from(t.replace(/-/g, '+').replace(/_/g, '/'), 'base64'));
const te = new TextEncoder();
// WebCrypto is given copies of its own: a Buffer may be a view into a shared pool.
const u8 = (b) => new Uint8Array(b);

async function keyFor(shareKey, info) {
  const base = await subtle.importKey('raw', shareKey, 'HKDF', false, ['deriveKey']);
  return subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: new Uint8Array(), info: te.encode(info) },
    base, { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
}

async function openObject(shareKey, index, bytes) {
  const key = await keyFor(shareKey, 'pliv v1 file ' + index);
  const whole = 65536 + 16;
  const parts = [];
  const count = Math.max(1, Math.ceil(bytes.length / whole));
  for (let i = 0; i < count; i++) {
    const iv = Buffer.alloc(12);
    iv.writeBigUInt64BE(BigInt(i), 3);
    iv[11] = i === count - 1 ? 1 : 0;
    const segment = bytes.subarray(i * whole, Math.min(bytes.length, (i + 1) * whole));
    parts.push(Buffer.from(await subtle.decrypt({ name: 'AES-GCM', iv: u8(iv) }, key, u8(segment))));
  }
  return Buffer.concat(parts);
}

(async () => {
  const shareKey = b64(keyText);
  const sealed = fs.readFileSync(path.join(objects, '0'));
  const metaKey = await keyFor(shareKey, 'pliv v1 meta');
  const json = await subtle.decrypt({ name: 'AES-GCM', iv: u8(sealed.subarray(0, 12)), additionalData: te.encode('pliv v1 meta') },
    metaKey, u8(sealed.subarray(12)));
  const meta = JSON.parse(Buffer.from(json).toString('utf8'));
  const items = [];
  for (let i = 0; i < meta.items.length; i++) {
    const item = meta.items[i];
    let body = (await openObject(shareKey, i + 1, fs.readFileSync(path.join(objects, String(i + 1))))).subarray(item.head || 0);
    if (item.enc === 'deflate') body = zlib.inflateRawSync(body);
    else if (item.enc) throw new Error('cannot unpack ' + item.enc);
    const file = path.join(out, String(i + 1));
    fs.writeFileSync(file, body);
    const digest = item.sha256 && (createHash('sha256').update(body).digest('base64url') === item.sha256 ? 'matches' : 'differs');
    items.push({ name: item.name, type: item.type, size: item.size, enc: item.enc || null, sha256: digest || null, file });
  }
  console.log(JSON.stringify({ v: meta.v, items }));
})().catch((e) => { console.error(e.message); process.exit(1); });
