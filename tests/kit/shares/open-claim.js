// Opens a claim's answer as the claiming browser would, with WebCrypto alone. Prints the share key in hex.
//   node open-claim.js D X Y SENDER WRAPPED      (all base64url)
const { webcrypto: { subtle } } = require('crypto');

const [d, x, y, senderText, wrappedText] = process.argv.slice(2);
const b64 = (t) => new Uint8Array(Buffer.from(t.replace(/-/g, '+').replace(/_/g, '/'), 'base64'));
const te = new TextEncoder();
// WebCrypto is given copies of its own: a Buffer may be a view into a shared pool.
const u8 = (b) => new Uint8Array(b);

(async () => {
  const curve = { name: 'ECDH', namedCurve: 'P-256' };
  const own = await subtle.importKey('jwk', { kty: 'EC', crv: 'P-256', d, x, y, ext: true }, curve, false, ['deriveBits']);
  const sender = b64(senderText);
  const peer = await subtle.importKey('raw', sender, curve, false, []);
  const secret = await subtle.deriveBits({ name: 'ECDH', public: peer }, own, 256);
  const info = Buffer.concat([Buffer.from('pliv v1 claim'), Buffer.from([4]), b64(x), b64(y), sender]);
  const base = await subtle.importKey('raw', secret, 'HKDF', false, ['deriveKey']);
  const key = await subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: new Uint8Array(), info: u8(info) }, base,
    { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
  const wrapped = b64(wrappedText);
  const plain = await subtle.decrypt({ name: 'AES-GCM', iv: u8(wrapped.subarray(0, 12)), additionalData: te.encode('pliv v1 claim') },
    key, u8(wrapped.subarray(12)));
  console.log(Buffer.from(plain).toString('hex'));
})().catch((e) => { console.error(e.message); process.exit(1); });
